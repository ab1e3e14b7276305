// The kit's containers and message views: empty state, inline banner, rows, sections, cards,
// surfaces, the content wash, field boxes, panels, list highlight and the sidebar footer.

#include "kit/ContentWash.h"
#include "kit/CorvoRow.h"
#include "kit/CorvoSection.h"
#include "kit/CorvoSurface.h"
#include "kit/EmptyState.h"
#include "kit/Environment.h"
#include "kit/FieldBox.h"
#include "kit/GlassPanel.h"
#include "kit/InlineBanner.h"
#include "kit/ListSeparators.h"
#include "kit/RowHighlight.h"
#include "kit/SidebarFooter.h"
#include "kit/StartingFocus.h"
#include "kit/Symbol.h"
#include "kit/Tokens.h"
#include "tests/gallery/Gallery.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

namespace {

using namespace orrindel;
using gallery::Scene;
using gallery::SceneContext;
using gallery::stage;

// The flags are copied into the returned lambda, and the widget is made when that lambda runs.
// This matters because the scene lists are built while namespace-scope objects are initialised,
// when there need not be a QApplication yet, and Qt cannot make a widget without one. Keep widget
// creation inside the lambdas.
gallery::Builder emptyState(bool message, bool action) {
    return [message, action](SceneContext&) {
        std::optional<QString> text;
        if (message)
            text = "Secrets you add to this project appear here.";
        // The button title is passed in both cases, and without an action the function is empty.
        // That gives the title-without-action scene a title with nothing to run. The message stays
        // nullopt, which is not the same as an empty string, when the flag is false.
        auto* empty = new kit::EmptyState("No Secrets", "key", text, QString("Add Secret"),
                                          action ? std::function<void()>([] {}) : nullptr);
        return stage(empty, 420);
    };
}

gallery::Builder banner(kit::InlineBanner::Kind kind, const QString& message, bool action) {
    // The message arrives by reference, often to a temporary made from a literal, and the capture
    // copies it. A captured reference would dangle by the time the builder runs.
    return [kind, message, action](SceneContext&) {
        std::optional<QString> title;
        std::function<void()> run;
        // Title and function are set together, so the banner gets both or neither.
        if (action) {
            title = "Open Settings";
            run = [] {};
        }
        return stage(new kit::InlineBanner(kind, message, title, run), 440);
    };
}

std::vector<Scene> messageScenes() {
    using Kind = kit::InlineBanner::Kind;
    // The three literals join into one string without a line break, so any wrapping in the picture
    // is the banner's own.
    const QString longText = "The backup folder is not reachable. Backups are kept on this "
                             "computer until the folder is back, and the next backup runs as "
                             "soon as it can be written again.";
    // The columns are the component, the state, the builder and, where given, the id of the accent
    // the scene is drawn with. The builders here do not read the accent themselves.
    return {
        {"kit-empty-state", "full", emptyState(true, true)},
        {"kit-empty-state", "no-message", emptyState(false, true)},
        {"kit-empty-state", "title-without-action", emptyState(true, false)},
        {"kit-empty-state", "ember", emptyState(true, true), "ember"},
        {"kit-inline-banner", "info", banner(Kind::info, "Secrets stay on this computer.", false)},
        {"kit-inline-banner", "warning", banner(Kind::warning, "No backup in 7 days.", true)},
        {"kit-inline-banner", "error", banner(Kind::error, "The file could not be read.", false)},
        {"kit-inline-banner", "long-message", banner(Kind::warning, longText, true)},
        {"kit-inline-banner", "long-message-tide", banner(Kind::warning, longText, true), "tide"},
    };
}

// Two scenes use these rows, and each call makes a new set, since a widget can have only one
// parent.
QWidget* rows() {
    auto* holder = new QWidget;
    // Constructing the layout with the holder installs it there, so each row added below becomes
    // the holder's child and is deleted with it.
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new kit::CorvoRow("Plain row"));
    layout->addWidget(new kit::CorvoRow("Launch at login", std::nullopt, false,
                                        QString("gearshape"), new QCheckBox));
    // This row and the next both carry a long detail text, a path here and a sentence there, and
    // differ in the third argument: true for the path, false for the sentence.
    layout->addWidget(new kit::CorvoRow(
        "Backup folder",
        QString("/home/someone/Documents/Orrindel Backups/this computer/every week/archive"), true,
        QString("folder"), new QPushButton("Change…")));
    layout->addWidget(new kit::CorvoRow(
        "Install the command",
        QString("Adds kelto to the shell's path so commands in any terminal can read the "
                "project's secrets; the shell's start-up file gets one marked line."),
        false, QString("key"), new QPushButton("Install")));
    return holder;
}

gallery::Builder surface(bool increasedContrast) {
    return [increasedContrast](SceneContext&) {
        auto* surface = new kit::CorvoSurface(kit::Radius::card);
        // Nothing is put inside this surface, so its size is fixed here instead of coming from
        // content.
        surface->setFixedSize(240, 80);
        auto backdrop = stage(surface);
        // Contrast is set on the backdrop that stage returns, after the surface has been put on
        // it, and not on the surface itself. The call is made for false too, so the standard scene
        // states its contrast instead of relying on a default.
        kit::setIncreasedContrast(backdrop.get(), increasedContrast);
        return backdrop;
    };
}

gallery::Builder glassPanel(bool increasedContrast) {
    return [increasedContrast](SceneContext&) {
        auto* panel = new kit::GlassPanel;
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new QLabel("Content on a panel"));
        // Only the width is fixed; the height still follows the layout. With margins of 16 on both
        // sides, 260 leaves 228 for the label.
        panel->setFixedWidth(260);
        auto backdrop = stage(panel);
        kit::setIncreasedContrast(backdrop.get(), increasedContrast);
        return backdrop;
    };
}

std::vector<Scene> containerScenes() {
    // Scenes that differ in a flag share a builder function, while those with content of their own
    // build it in a lambda in place.
    return {
        {"kit-row", "kinds", [](SceneContext&) { return stage(rows(), 460); }},
        {"kit-row", "kinds-sapphire", [](SceneContext&) { return stage(rows(), 460); }, "sapphire"},
        {"kit-section", "title-and-footer",
         [](SceneContext&) {
             auto* section = new kit::CorvoSection(QString("General"),
                                                   QString("Changes apply to every window."));
             section->addWidget(new kit::CorvoRow("Show secrets in the menu bar"));
             section->addWidget(new kit::CorvoRow("Clear the clipboard after a minute"));
             return stage(section, 420);
         }},
        {"kit-section", "bare",
         [](SceneContext&) {
             // Both title and footer are nullopt, so the section has nothing but its two rows.
             auto* section = new kit::CorvoSection(std::nullopt, std::nullopt);
             section->addWidget(new kit::CorvoRow("Only content"));
             section->addWidget(new kit::CorvoRow("No title, no footer"));
             return stage(section, 420);
         }},
        {"kit-card", "standard",
         [](SceneContext&) {
             // The padding is repeated in the first row's text, so change the two together.
             auto* card = new kit::CorvoCard(16);
             card->addWidget(new kit::CorvoRow("Inside a card", QString("With padding of 16")));
             card->addWidget(new kit::CorvoRow("Second item"));
             return stage(card, 420);
         }},
        {"kit-surface", "standard", surface(false)},
        {"kit-surface", "increased-contrast", surface(true)},
        {"kit-glass-panel", "standard", glassPanel(false)},
        {"kit-glass-panel", "increased-contrast", glassPanel(true)},
    };
}

// A window's content with the wash behind its top.
gallery::Builder wash() {
    // Unlike the other builders in this group of containers, this one does not use stage: the view
    // it makes is the widget returned, so it has to set its own background and size.
    return [](SceneContext&) {
        auto view = std::make_unique<QWidget>();
        // A plain widget does not fill its background when it is drawn as another's child. This
        // has Qt paint the palette's colour first, beneath the label.
        view->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(view.get());
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(new QLabel("Content under the wash"));
        // The stretch takes the spare height, which keeps the label at the top, where the wash is.
        layout->addStretch();
        view->resize(360, 160);
        kit::contentWash(view.get());
        return view;
    };
}

gallery::Builder fieldBoxes(bool focusedField) {
    return [focusedField](SceneContext&) {
        auto* name = new QLineEdit("STRIPE_KEY");
        auto* value = new QPlainTextEdit("sk_live_51H...\nsecond line");
        value->setFixedHeight(70);
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        // The layout gets the box that fieldBox returns, not the line edit. The name pointer is
        // still needed below, as the focus goes to the edit itself.
        layout->addWidget(kit::fieldBox(name));
        layout->addWidget(kit::editorFieldBox(value));
        // Gives the focus somewhere else to go in the unfocused scene, so that neither field has
        // it.
        auto* other = new QPushButton("Elsewhere");
        layout->addWidget(other);
        // The focus goes to the name field, or away to the button.
        kit::startingFocus(focusedField ? static_cast<QWidget*>(name) : other);
        return stage(holder, 360);
    };
}

// A list that highlights its selected rows the kit's way, with separators hidden around them.
class HighlightDelegate : public kit::RowHighlightDelegate {
  public:
    using kit::RowHighlightDelegate::RowHighlightDelegate;
    // Row numbers that get no separator, looked up by index.row() on each paint. The delegate
    // never works them out itself, so whoever changes the selection or the order of the rows must
    // fill this again.
    std::set<int> hidden;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base class paints first, so that the separator lies over the highlight and not under
        // it.
        kit::RowHighlightDelegate::paint(painter, option, index);
        if (!hidden.count(index.row()))
            kit::ListSeparators::paint(*painter, option.rect, option.palette, 12);
    }
    // Adds 10 to the height the base class asks for and leaves the width alone.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return kit::RowHighlightDelegate::sizeHint(option, index) + QSize(0, 10);
    }
};

QListWidget* highlightedList() {
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list is made the delegate's parent because setItemDelegate does not take ownership;
    // without a parent the delegate would leak.
    auto* delegate = new HighlightDelegate(list);
    list->setItemDelegate(delegate);
    // The four spaces put before each name are part of the item's text and move it in from the
    // row's edge.
    for (const char* name : {"DATABASE_URL", "STRIPE_KEY", "SENTRY_DSN", "API_TOKEN", "REDIS_URL"})
        list->addItem(QString("    ") + name);
    // Has to follow the loop, since item(2) is null until three items exist. Row 2 is SENTRY_DSN.
    list->item(2)->setSelected(true);
    // One entry for each of the five names, in the order shown. As the entries equal the row
    // numbers, the result can be compared with index.row() in the delegate.
    std::vector<int> order{0, 1, 2, 3, 4};
    // Worked out once, for the selection of row 2 made above. The 2 here and the one in item(2)
    // must stay the same.
    delegate->hidden = kit::ListSeparators::hiddenSeparators(order, std::set<int>{2});
    return list;
}

gallery::Builder sidebarFooter() {
    return [](SceneContext&) {
        auto* list = new QListWidget;
        for (const char* name : {"shared", "billing", "website", "mobile-app"})
            list->addItem(name);
        auto* footer = new kit::SidebarFooter;
        footer->addButton(new kit::SidebarFooterButton(kit::symbolIcon("plus"), "New Project"));
        // This button has a text and no icon, the other way round from the first, and is disabled,
        // so one picture covers both forms and both states.
        auto* disabled = new kit::SidebarFooterButton("Import");
        disabled->setEnabled(false);
        footer->addButton(disabled);
        // The combined widget comes back as a raw pointer and is owned from here on. It is not
        // staged, so it is given its size on the next line.
        auto sidebar = std::unique_ptr<QWidget>(kit::withSidebarFooter(list, footer));
        sidebar->resize(260, 220);
        return sidebar;
    };
}

std::vector<Scene> listScenes() {
    return {
        {"kit-content-wash", "starlight", wash()},
        {"kit-content-wash", "system", wash(), "system"},
        {"kit-content-wash", "bloom", wash(), "bloom"},
        {"kit-field-box", "focused", fieldBoxes(true)},
        {"kit-field-box", "unfocused", fieldBoxes(false)},
        {"kit-row-highlight", "selected-row",
         [](SceneContext&) {
             auto* list = highlightedList();
             list->setFixedHeight(170);
             return stage(list, 320);
         }},
        {"kit-sidebar-footer", "buttons", sidebarFooter()},
    };
}

// These initialisers run in the order they are written, and each calls its scene function at once.
// The objects are not used again, so all their work is done in the constructor.
const gallery::Registrar kMessages{messageScenes()};
const gallery::Registrar kContainers{containerScenes()};
const gallery::Registrar kLists{listScenes()};

} // namespace
