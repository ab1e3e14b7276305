// Text typed key by key into each field that wraps and grows with its lines (the editor's Note, New
// value and revealed value; New Secret's Value and Note), in the application's main window at the
// sizes users have it: once the last key is in, the window settles (no widget keeps being
// resized, shown or hidden), the field holds exactly what was typed and never scrolls sideways,
// and Done or Add stores it.

#include "app/editor/AddSecretSheet.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/SecretDetail.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/main/SecretListModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/app/support/FakeServices.h"
#include "tests/keyboard/Keys.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace orrindel::testing {
namespace {

// Counts the events of widgets changing their size, their layout or whether they show: what a
// window that never settles keeps sending.
class GeometryEvents : public QObject {
  public:
    GeometryEvents() { QApplication::instance()->installEventFilter(this); }
    ~GeometryEvents() override { QApplication::instance()->removeEventFilter(this); }
    int count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            if (watched->isWidgetType())
                ++count_;
            break;
        default:
            break;
        }
        return false;
    }

  private:
    int count_ = 0;
};

// Runs the event loop until a whole second passes without a widget being resized, laid out,
// shown or hidden; false when that never happened within a generous deadline. A busy machine only
// makes the quiet second come later; a window that keeps resizing itself never has one.
bool settles() {
    GeometryEvents events;
    QDeadlineTimer deadline(60'000);
    QElapsedTimer quiet;
    quiet.start();
    int seen = events.count();
    while (!deadline.hasExpired()) {
        QTest::qWait(20);
        if (events.count() != seen) {
            seen = events.count();
            quiet.restart();
        } else if (quiet.elapsed() >= 1'000) {
            return true;
        }
    }
    return false;
}

// Types `text` as a user does, one key at a time with the window's events between them; a line
// feed is Return.
void typeKeys(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(field, Qt::Key_Return);
        else
            QTest::keyClicks(field, QString(c));
        QApplication::processEvents();
    }
}

Bytes bytesOf(const QString& text) {
    const std::string utf8 = text.toStdString();
    return Bytes(utf8.begin(), utf8.end());
}

struct TypedText {
    const char* name;
    const char* text;
};

const TypedText kTexts[] = {
    {"OneWord", "staging"},
    {"OrdinaryNote",
     "kilo, mike charlie 42 delta. sierra quebec, bravo november-charlie, charlie 42 november "
     "sierra hotel 42 bravo 42 sierra-bravo, bravo 42 echo. november, romeo sierra. romeo, delta "
     "42 sierra, lima romeo"},
    {"SeveralHundredCharacters",
     "Rotated by the platform team every ninety days; the old key keeps working for a week after "
     "the new one is issued, so deploys can roll over without downtime. Ask in the ops channel "
     "before revoking it by hand: three services, the billing worker, the nightly export and the "
     "staging smoke tests, read it at start and only there. Issued from the vendor's console under "
     "the shared team account, not a personal one."},
    // A run with no place to break a line: a token longer than any field is wide.
    {"LongWord",
     "replaced by sk_live_51Hq8ZtKc0XbY7mWv2NpR4sLd9GfJ3aUe6TyQ1oIk5hBn8MzC0xVw7EjP2rDg4SfA6lKu9Yt"
     "3HcO1iXb5NmQ8vZp0WsRa2LeJ7dTk4FgUy6 on rotation day"},
    {"LineBreaks", "first line\nsecond line, a little longer than the first\n\nafter a gap"},
};

// The window sizes users have: the application's own, and most of a 1280×800 screen.
const QSize kWindowSizes[] = {{1040, 680}, {1280, 760}};

enum class Field { note, newValue, revealedValue, newSecretNote, newSecretValue };

std::string fieldName(Field field) {
    switch (field) {
    case Field::note:
        return "Note";
    case Field::newValue:
        return "NewValue";
    case Field::revealedValue:
        return "RevealedValue";
    case Field::newSecretNote:
        return "NewSecretNote";
    case Field::newSecretValue:
        return "NewSecretValue";
    }
    return {};
}

using Case = std::tuple<Field, TypedText, QSize>;

class TypedTextSettles : public ::testing::TestWithParam<Case> {
  protected:
    // The application's main window at this case's size, project web chosen with API_KEY and
    // DB_URL in it, active. The secrets have their dates, as the keyring gives them, so the pane
    // shows its rows of dates.
    MainWindow* openWindow() {
        SecretMetadata dated;
        dated.added = Date::fromUnix(1'765'000'000);
        dated.modified = Date::fromUnix(1'766'000'000);
        h.store->addSecret({"web", "API_KEY", {'k', '1'}, dated});
        h.store->addSecret({"web", "DB_URL", {'p', 'g'}, dated});
        QWidget* window = h.startToActiveMainWindow();
        if (!window)
            return nullptr;
        window->resize(std::get<QSize>(GetParam()));
        auto* main = window->findChild<MainWindow*>();
        h.app->model().selection().setSidebarSelection(SidebarItem::project("web"));
        auto* list = main->secretList()->list();
        return eventually([&] { return list->model()->rowCount() == 2; }) ? main : nullptr;
    }
    // DB_URL chosen and its pane editing; null when the pane never came.
    static SecretDetail* editDbUrl(MainWindow* main) {
        auto* list = main->secretList()->list();
        const QModelIndex index = list->model()->index(1, 0);
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        SecretDetail* detail = nullptr;
        if (!eventually([&] {
                detail = qobject_cast<SecretDetail*>(main->detail()->pane());
                return detail && detail->summary().name == "DB_URL";
            }))
            return nullptr;
        detail->beginEditing();
        return detail;
    }
    // The field of this case in `detail`, with the keyboard; null when it never showed or took
    // the focus.
    QPlainTextEdit* field(SecretDetail* detail) {
        QPlainTextEdit* field = nullptr;
        switch (std::get<Field>(GetParam())) {
        case Field::note:
            field = detail->noteField();
            break;
        case Field::newValue:
            detail->startReplacing();
            field = detail->newValueEditor();
            break;
        case Field::revealedValue:
            detail->toggleReveal();
            if (!eventually([&] { return detail->inPlaceEditor()->isVisible(); }))
                return nullptr;
            field = detail->inPlaceEditor();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            break;
        default:
            return nullptr;
        }
        field->setFocus(Qt::MouseFocusReason);
        return eventually([&] { return field->hasFocus(); }) ? field : nullptr;
    }

    AppHarness h{true,
                 {.authenticator = std::make_shared<fakes::FakeAuthenticator>(),
                  .clipboard = std::make_shared<fakes::FakeClipboard>(),
                  .ownQuit = false}};
};

// Every line shows whole: none is wider than the field, and the field never scrolled sideways,
// which would hide the first letters of every line.
void expectEveryLineShows(const QPlainTextEdit* field) {
    EXPECT_EQ(field->horizontalScrollBar()->value(), 0);
    EXPECT_FALSE(field->horizontalScrollBar()->isVisible());
    const int width = field->viewport()->width();
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            EXPECT_LE(line.naturalTextWidth(), width)
                << block.text().mid(line.textStart(), line.textLength()).toStdString();
        }
    }
}

TEST_P(TypedTextSettles, TheWindowSettlesAndDoneStoresTheText) {
    const Field kind = std::get<Field>(GetParam());
    const QString text = QString::fromUtf8(std::get<TypedText>(GetParam()).text);
    if (kind == Field::newSecretNote || kind == Field::newSecretValue) {
        MainWindow* main = openWindow();
        ASSERT_NE(main, nullptr);
        main->secretList()->addSecretButton()->click();
        AddSecretSheet* sheet = nullptr;
        ASSERT_TRUE(eventually([&] {
            sheet = main->window()->findChild<AddSecretSheet*>();
            return sheet && becomesActive(sheet);
        }));
        auto* name = sheet->findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        name->setFocus(Qt::TabFocusReason);
        typeKeys(name, QStringLiteral("TYPED"));
        QPlainTextEdit* typed = nullptr;
        for (auto* editor : sheet->findChildren<QPlainTextEdit*>())
            if (editor->accessibleName() == (kind == Field::newSecretNote ? "Note" : "Value"))
                typed = editor;
        ASSERT_NE(typed, nullptr);
        typed->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(eventually([&] { return typed->hasFocus(); }));
        typeKeys(typed, text);
        ASSERT_TRUE(settles()) << "the sheet kept resizing itself";
        EXPECT_EQ(typed->toPlainText(), text);
        expectEveryLineShows(typed);
        if (kind == Field::newSecretNote) {
            // A value, so that Add may store it.
            auto* value = sheet->findChild<ConcealedTextEdit*>();
            ASSERT_NE(value, nullptr);
            value->setFocus(Qt::TabFocusReason);
            typeKeys(value, QStringLiteral("v"));
        }
        QPushButton* add = nullptr;
        for (auto* button : sheet->findChildren<QPushButton*>())
            if (button->text() == "Add")
                add = button;
        ASSERT_NE(add, nullptr);
        add->click();
        const auto stored = h.store->secret("web", "TYPED");
        ASSERT_TRUE(stored);
        if (kind == Field::newSecretNote)
            EXPECT_EQ(stored->metadata.note, std::optional<std::string>(text.toStdString()));
        else
            EXPECT_EQ(stored->value, bytesOf(text));
        return;
    }

    MainWindow* main = openWindow();
    ASSERT_NE(main, nullptr);
    SecretDetail* detail = editDbUrl(main);
    ASSERT_NE(detail, nullptr);
    QPlainTextEdit* typed = field(detail);
    ASSERT_NE(typed, nullptr);
    typeKeys(typed, text);
    ASSERT_TRUE(settles()) << "the window kept resizing itself";
    EXPECT_EQ(typed->toPlainText(), text);
    expectEveryLineShows(typed);
    detail->doneButton()->click();
    ASSERT_TRUE(eventually([&] { return !detail->isEditing(); }));
    const auto stored = h.store->secret("web", "DB_URL");
    ASSERT_TRUE(stored);
    if (kind == Field::note)
        EXPECT_EQ(stored->metadata.note, std::optional<std::string>(text.toStdString()));
    else
        EXPECT_EQ(stored->value, bytesOf(text));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TypedTextSettles,
    ::testing::Combine(::testing::Values(Field::note, Field::newValue, Field::revealedValue,
                                         Field::newSecretNote, Field::newSecretValue),
                       ::testing::ValuesIn(kTexts), ::testing::ValuesIn(kWindowSizes)),
    [](const ::testing::TestParamInfo<Case>& info) {
        const QSize size = std::get<QSize>(info.param);
        return fieldName(std::get<Field>(info.param)) + "_" + std::get<TypedText>(info.param).name +
               "_" + std::to_string(size.width()) + "x" + std::to_string(size.height());
    });

} // namespace
} // namespace orrindel::testing
