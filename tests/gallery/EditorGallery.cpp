// The secret editor: the detail pane hidden, revealed, editing and for a file secret, with the
// keyboard on Reveal, Copy, the Project picker and the check box (their focus rings), and the New
// Secret sheet empty and with each of its messages.

#include "app/application/AppModel.h"
#include "app/editing/EditingModel.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/SecretDetail.h"
#include "app/editor/TagField.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/IniSettingsStore.h"
#include "core/store/InMemoryStore.h"
#include "kit/CopyButton.h"
#include "tests/app/support/FakeServices.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/ModelWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <fstream>

namespace {

using namespace orrindel;
using gallery::SceneContext;

constexpr const char* kOrdinaryNote = "kilo, mike charlie 42 delta. sierra quebec, bravo "
                                      "november-charlie, charlie 42 november sierra "
                                      "hotel 42 bravo 42 sierra-bravo, bravo 42 echo. november, "
                                      "romeo sierra. romeo, delta 42 sierra, "
                                      "lima romeo";
// A token with no place to break a line, longer than any field is wide.
constexpr const char* kToken =
    "sk_live_"
    "51Hq8ZtKc0XbY7mWv2NpR4sLd9GfJ3aUe6TyQ1oIk5hBn8MzC0xVw7EjP2rDg4SfA6lKu9Yt3HcO1iXb5NmQ8vZp0"
    "WsRa2LeJ7dTk4FgUy6";
constexpr const char* kLongNote =
    "Rotated by the platform team every ninety days; the old key keeps working for a week after "
    "the "
    "new one is issued. Replaced by "
    "sk_live_51Hq8ZtKc0XbY7mWv2NpR4sLd9GfJ3aUe6TyQ1oIk5hBn8MzC0xVw7EjP2"
    "rDg4SfA6lKu9Yt3HcO1iXb5NmQ8vZp0WsRa2LeJ7dTk4FgUy6 on rotation day.\nAsk in the ops channel "
    "before revoking it by hand: three services read it at start and only there.";

// A model over an in-memory store with three secrets in my-app, and whatever the scene shows.
class EditorScene : public QWidget {
  public:
    EditorScene() {
        settings_ = gallery::setupRanBefore(folder_);
        auto setup = gallery::modelSetup(folder_, store, *settings_,
                                         std::make_shared<fakes::FakeClock>(Date{787'000'000}));
        setup.authenticator = std::make_shared<fakes::FakeAuthenticator>();
        model_ = std::make_unique<AppModel>(setup);

        store->createProject("my-app");
        SecretMetadata key;
        key.tags = std::vector<std::string>{"ai", "prod"};
        key.note = "Created in the dashboard under the team account.";
        key.added = Date{780'000'000};
        key.modified = Date{786'000'000};
        store->addSecret({"my-app", "OPENAI_API_KEY", toBytes("sk-proj-4f9a2c71e0b8"), key});
        SecretMetadata url;
        url.added = Date{781'000'000};
        url.modified = Date{781'000'000};
        store->addSecret(
            {"my-app", "DATABASE_URL", toBytes("postgres://app@db.internal/app"), url});
        SecretMetadata file;
        file.kind = SecretKind::file;
        file.filename = "service-account.json";
        file.byteCount = 2'381;
        file.added = Date{782'000'000};
        file.modified = Date{782'000'000};
        store->addSecret({"my-app", "SERVICE_ACCOUNT_PATH", toBytes("{}"), file});
        SecretMetadata other;
        other.tags = std::vector<std::string>{"deploy", "dev", "docs"};
        store->addSecret({"shared", "GITHUB_TOKEN", toBytes("ghp"), other});
        model_->reload();
    }
    ~EditorScene() override {
        delete content_;
        model_.reset();
    }

    AppModel& model() { return *model_; }

    // The main window with the secret selected; its pane.
    SecretDetail* window(const std::string& id) {
        auto* window = new MainWindow(*model_);
        show(window, QSize(1100, 720));
        model_->selection().setSidebarSelection(SidebarItem::project("my-app"));
        model_->selection().setSelectedSecretIDs({id});
        QApplication::processEvents();
        return qobject_cast<SecretDetail*>(window->detail()->pane());
    }

    AddSecretSheet* sheet() {
        auto* sheet = new AddSecretSheet(*model_, "my-app");
        sheet->setWindowFlags(Qt::Widget);
        sheet->setAutoFillBackground(true);
        show(sheet, QSize());
        return sheet;
    }

    std::string writeFile(const std::string& name, std::size_t size) {
        const auto path = std::filesystem::path(folder_.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path.string();
    }

    std::shared_ptr<InMemoryStore> store = std::make_shared<InMemoryStore>();

  private:
    void show(QWidget* content, QSize size) {
        content_ = content;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        if (size.isValid())
            resize(size);
    }

    QTemporaryDir folder_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppModel> model_;
    QWidget* content_ = nullptr;
};

std::unique_ptr<QWidget> detailScene(const std::function<void(EditorScene&, SecretDetail&)>& set,
                                     const std::string& id = "my-app/OPENAI_API_KEY") {
    auto scene = std::make_unique<EditorScene>();
    if (SecretDetail* pane = scene->window(id))
        set(*scene, *pane);
    return scene;
}

std::unique_ptr<QWidget> sheetScene(const std::function<void(EditorScene&, AddSecretSheet&)>& set) {
    auto scene = std::make_unique<EditorScene>();
    set(*scene, *scene->sheet());
    return scene;
}

// A revealed value whose bytes aren't UTF-8 text, viewed or in edit mode.
std::unique_ptr<QWidget> notTextScene(bool editing) {
    auto scene = std::make_unique<EditorScene>();
    SecretMetadata metadata;
    metadata.added = Date{783'000'000};
    metadata.modified = Date{783'000'000};
    scene->store->addSecret(
        {"my-app", "SIGNING_SALT", Bytes{'s', 'a', 'l', 't', 0xff, 0xfe, '-', '7', 'b'}, metadata});
    scene->model().reload();
    if (SecretDetail* pane = scene->window("my-app/SIGNING_SALT")) {
        if (editing)
            pane->beginEditing();
        pane->toggleReveal();
    }
    return scene;
}

// What typing into a line field does, without a keyboard.
void type(QLineEdit* field, const QString& text) {
    field->setText(text);
    emit field->textEdited(text);
}

QUrl fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

const gallery::Registrar scenes{{
    {"secret-detail", "hidden", [](SceneContext&) { return detailScene([](auto&, auto&) {}); }},
    {"secret-detail", "revealed",
     [](SceneContext&) { return detailScene([](auto&, SecretDetail& d) { d.toggleReveal(); }); }},
    {"secret-detail", "editing",
     [](SceneContext&) {
         return detailScene([](auto&, SecretDetail& d) {
             d.beginEditing();
             d.tagField()->inputField()->setFocus();
             type(d.tagField()->inputField(), "d");
         });
     }},
    // The suggestions open, the keyboard moved into them with Down twice: "dev" has the focus.
    {"secret-detail", "editing-tag-suggestion-chosen",
     [](SceneContext&) {
         return detailScene([](auto&, SecretDetail& d) {
             d.beginEditing();
             QLineEdit* field = d.tagField()->inputField();
             field->setFocus();
             type(field, "d");
             for (int press = 0; press < 2; ++press) {
                 QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                 // The window's focus, whether or not the scene's window is active.
                 QWidget* focused = field->window()->focusWidget();
                 QApplication::sendEvent(focused ? focused : field, &down);
             }
         });
     }},
    // Tags another program stored, suggested as their chips show them.
    {"secret-detail", "editing-foreign-tag-suggestions",
     [](SceneContext&) {
         return detailScene([](EditorScene& scene, SecretDetail& d) {
             SecretMetadata foreign;
             foreign.tags = std::vector<std::string>{"dep\xE2\x80\xAE"
                                                     "yolp",
                                                     "dep\nline", "dep&co"};
             scene.store->addSecret({"shared", "FOREIGN_TAGS", toBytes("x"), foreign});
             scene.model().reload();
             d.beginEditing();
             d.tagField()->inputField()->setFocus();
             type(d.tagField()->inputField(), "dep");
         });
     }},
    {"secret-detail", "editing-revealed",
     [](SceneContext&) {
         return detailScene([](auto&, SecretDetail& d) {
             d.beginEditing();
             d.toggleReveal();
         });
     }},
    {"secret-detail", "not-text-revealed", [](SceneContext&) { return notTextScene(false); }},
    {"secret-detail", "not-text-editing", [](SceneContext&) { return notTextScene(true); }},
    {"secret-detail", "replacing",
     [](SceneContext&) {
         return detailScene([](auto&, SecretDetail& d) {
             d.beginEditing();
             d.startReplacing();
         });
     }},
    {"secret-detail", "masked-after-lock",
     [](SceneContext&) {
         return detailScene([](EditorScene& s, SecretDetail& d) {
             d.beginEditing();
             d.startReplacing();
             d.newValueEditor()->setPlainText("sk-new");
             s.model().editingArea().unlocker().lock();
         });
     }},
    {"secret-detail", "invalid-name",
     [](SceneContext&) {
         return detailScene([](auto&, SecretDetail& d) {
             d.beginEditing();
             type(d.nameField(), "1KEY");
             type(d.tagField()->inputField(), "two words");
             d.finishEditing();
         });
     }},
    {"secret-detail", "file",
     [](SceneContext&) { return detailScene([](auto&, auto&) {}, "my-app/SERVICE_ACCOUNT_PATH"); }},
    {"secret-detail", "file-editing",
     [](SceneContext&) {
         return detailScene([](auto&, SecretDetail& d) { d.beginEditing(); },
                            "my-app/SERVICE_ACCOUNT_PATH");
     }},
    // The keyboard on Reveal, on Copy, on the Project picker and on Hide in Agent Output: each
    // shows the focus ring.
    {"secret-detail", "reveal-focused",
     [](SceneContext&) {
         return detailScene([](EditorScene& scene, SecretDetail& d) {
             gallery::focusOnceShown(&scene,
                                     [button = d.revealButton()]() -> QWidget* { return button; });
         });
     }},
    {"secret-detail", "copy-focused",
     [](SceneContext&) {
         return detailScene([](EditorScene& scene, SecretDetail& d) {
             gallery::focusOnceShown(&scene,
                                     [button = d.copyButton()]() -> QWidget* { return button; });
         });
     }},
    {"secret-detail", "editing-project-focused",
     [](SceneContext&) {
         return detailScene([](EditorScene& scene, SecretDetail& d) {
             d.beginEditing();
             gallery::focusOnceShown(&scene,
                                     [picker = d.projectPicker()]() -> QWidget* { return picker; });
         });
     }},
    {"secret-detail", "editing-hide-focused",
     [](SceneContext&) {
         return detailScene([](EditorScene& scene, SecretDetail& d) {
             d.beginEditing();
             gallery::focusOnceShown(&scene, [box = d.hideSwitch()]() -> QWidget* { return box; });
         });
     }},
    // A note of several lines as typed, and one that runs past the most lines shown: the field
    // grows with its lines, wraps a token that has no place to break, and never scrolls sideways.
    {"secret-detail", "editing-ordinary-note",
     [](SceneContext&) {
         return detailScene([](EditorScene& scene, SecretDetail& d) {
             d.beginEditing();
             d.noteField()->setPlainText(QString::fromUtf8(kOrdinaryNote));
             gallery::focusOnceShown(&scene, [note = d.noteField()]() -> QWidget* { return note; });
         });
     }},
    {"secret-detail", "editing-long-note-with-token",
     [](SceneContext&) {
         return detailScene([](EditorScene&, SecretDetail& d) {
             d.beginEditing();
             d.noteField()->setPlainText(QString::fromUtf8(kLongNote));
         });
     }},
    {"new-secret", "empty", [](SceneContext&) { return sheetScene([](auto&, auto&) {}); }},
    {"new-secret", "long-note-with-token",
     [](SceneContext&) {
         return sheetScene([](EditorScene& scene, AddSecretSheet& s) {
             s.nameField()->setText("STRIPE_SECRET_KEY");
             s.valueEditor()->setPlainText(QString::fromUtf8(kToken));
             s.noteField()->setPlainText(QString::fromUtf8(kLongNote));
             // As tall as the sheet's window grows for its note: its layouts are told of the
             // lines, as the window's are while it shows.
             for (QWidget* inner : s.findChildren<QWidget*>())
                 inner->updateGeometry();
             for (QLayout* inner : s.findChildren<QLayout*>())
                 inner->invalidate();
             scene.resize(s.width(), s.layout()->totalHeightForWidth(s.width()));
         });
     }},
    // The keyboard in the note: its box shows the focus.
    {"new-secret", "note-focused",
     [](SceneContext&) {
         return sheetScene([](EditorScene& scene, AddSecretSheet& s) {
             gallery::focusOnceShown(&scene, [note = s.noteField()]() -> QWidget* { return note; });
         });
     }},
    {"new-secret", "name-hint",
     [](SceneContext&) {
         return sheetScene([](auto&, AddSecretSheet& s) { s.nameField()->setText("1ABC"); });
     }},
    {"new-secret", "name-exists",
     [](SceneContext&) {
         return sheetScene([](auto&, AddSecretSheet& s) {
             s.nameField()->setText("DATABASE_URL");
             s.valueEditor()->setPlainText("postgres://");
         });
     }},
    {"new-secret", "file-too-large",
     [](SceneContext&) {
         return sheetScene([](EditorScene& scene, AddSecretSheet& s) {
             s.setKind(SecretKind::file);
             s.loadFile(fileUrl(scene.writeFile("dump.sql", 512'001)));
         });
     }},
    {"new-secret", "file-unreadable",
     [](SceneContext&) {
         return sheetScene([](auto&, AddSecretSheet& s) {
             s.setKind(SecretKind::file);
             s.loadFile(fileUrl("/dev/null"));
         });
     }},
    {"new-secret", "file-chosen",
     [](SceneContext&) {
         return sheetScene([](EditorScene& scene, AddSecretSheet& s) {
             s.loadFile(fileUrl(scene.writeFile("service-account.json", 2'381)));
         });
     }},
    // A file whose name is one run of letters longer than a line: shortened in its middle.
    {"new-secret", "file-of-a-long-name",
     [](SceneContext&) {
         return sheetScene([](EditorScene& scene, AddSecretSheet& s) {
             s.loadFile(fileUrl(scene.writeFile(std::string(243, 'm') + ".pem", 1'024)));
         });
     }},
    {"new-secret", "refused",
     [](SceneContext&) {
         return sheetScene([](EditorScene& scene, AddSecretSheet& s) {
             s.nameField()->setText("API_KEY");
             s.valueEditor()->setPlainText("sk-123");
             scene.model().selection().setDetailHasUnsavedChanges(true);
             s.add();
         });
     }},
}};

} // namespace
