// Draws every registered scene in light and dark, writes the pictures and an index page, and
// checks that each picture was written and shows something.

#include "kit/AccentStore.h"
#include "kit/CorvoTheme.h"
#include "tests/gallery/Gallery.h"
#include "tests/kit/Palettes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orrindel;

namespace {

// One entry for each scene and appearance the filter lets through, added before it is drawn, so a
// picture that fails still gets its cell in the index and is still checked. `file` is a bare name:
// it serves as the link in the index and is joined to the output folder for the path on disk.
struct Picture {
    QString view;
    QString state;
    QString appearance;
    QString file;
};

// Lets posted work (deferred focus, layouts, timers of zero length) run before the grab, then
// keeps the event loop going for `milliseconds` more (short timers, animations starting).
void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // Handling one event can post another, so one pass is not enough. With `milliseconds` 0 the
    // loop below does not run and these rounds are all the waiting there is.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// For example export-sheet, tracked and dark give "export-sheet-tracked-dark.png". Two scenes with
// the same view and state would share the name, and the later one would replace the earlier one's
// picture.
QString fileName(const QString& view, const QString& state, const QString& appearance) {
    return QStringLiteral("%1-%2-%3.png").arg(view, state, appearance);
}

// Draws one scene with settings of its own in a temporary folder, so nothing a scene stores there
// reaches the next picture. The widget is declared after the settings, the accent store and the
// theme, so on every return it is destroyed before them.
bool render(const gallery::Scene& scene, bool dark, const QString& path, int settleTime) {
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("gallery.ini")), QSettings::IniFormat);
    // Written before the accent store is made, so the value is there whenever the store reads it.
    if (!scene.accent.isEmpty())
        settings.setValue(kit::AccentStore::key, scene.accent);
    kit::AccentStore accentStore(settings);
    kit::CorvoTheme theme(accentStore, kit::Accent::starlight());
    gallery::SceneContext context{dark, settings, accentStore, theme};

    std::unique_ptr<QWidget> widget = scene.build(context);
    if (!widget)
        return false;
    theme.apply(widget.get());
    // Qt sets this attribute once a widget was given a size explicitly; a scene that chose its own
    // size keeps it.
    if (!widget->testAttribute(Qt::WA_Resized)) {
        // The size the content asks for (adjustSize would make any window at least 200 by 100);
        // wrapped text is as tall as the width it gets, not as its first guess.
        QSize size =
            widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
        if (widget->hasHeightForWidth())
            size.setHeight(widget->heightForWidth(size.width()));
        widget->resize(size);
    }
    widget->show();
    settle(settleTime);
    const QImage image = widget->grab().toImage();
    // The grabbed image no longer needs the widget. It goes while the theme and settings still
    // live, and settling again lets work left by its end run before they go too.
    widget.reset();
    settle(settleTime);
    return image.save(path, "PNG");
}

// A picture counts when it loads and is not a single colour all over.
QString problemWith(const QString& path) {
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return QStringLiteral("missing or empty");
    QImage image(path);
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return QStringLiteral("not a picture");
    // One 32-bit value for each pixel, which the cast of each row to QRgb relies on.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // Each pixel is compared with the top left one; a single pixel that differs, in alpha too, is
    // enough to pass.
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        if (std::find_if(row, row + pixels.width(), [first](QRgb p) { return p != first; }) !=
            row + pixels.width())
            return {};
    }
    return QStringLiteral("all one colour");
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Expects the pictures of a view, and within it those of a state, to follow one another: a heading
// or row starts whenever the name differs from the one before. Light and dark of one state thus
// become two cells side by side under one title.
bool writeIndex(const QString& folder, const std::vector<Picture>& pictures) {
    QFile file(QDir(folder).filePath(QStringLiteral("index.html")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Orrindel gallery</title>\n"
           "<style>body{font-family:sans-serif;margin:24px}h2{margin-top:32px}"
           "td{vertical-align:top;padding:8px}td.dark{background:#202020;color:#eee}"
           "img{max-width:560px;border:1px solid #8884}</style></head><body>\n"
           "<h1>Orrindel gallery</h1>\n";
    QString view;
    QString state;
    for (const Picture& p : pictures) {
        if (p.view != view) {
            if (!view.isEmpty())
                out << "</tr></table>\n";
            view = p.view;
            // Without this, a view whose first state has the same name as the last state of the
            // view before would get no title and no row. It also keeps a second closing row tag
            // out, as the table's end has just written one.
            state.clear();
            out << "<h2 id=\"" << escaped(view) << "\">" << escaped(view) << "</h2>\n<table>";
        }
        if (p.state != state) {
            if (!state.isEmpty())
                out << "</tr>";
            state = p.state;
            out << "\n<tr><td colspan=\"2\"><b>" << escaped(state) << "</b></td></tr>\n<tr>";
        }
        out << "<td class=\"" << p.appearance << "\"><a href=\"" << escaped(p.file)
            << "\"><img src=\"" << escaped(p.file) << "\" alt=\"" << escaped(p.file)
            << "\"></a><br>" << escaped(p.file) << "</td>";
    }
    // With no pictures no table was opened, so there is none to close.
    if (!view.isEmpty())
        out << "</tr></table>\n";
    out << "</body></html>\n";
    return file.flush();
}

// The offscreen platform reports every window it cannot hint about; that says nothing here.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")) ||
        message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int usage() {
    std::fprintf(stderr,
                 "usage: orrindel_gallery OUTPUT-FOLDER [--only TEXT] [--settle MILLISECONDS]\n");
    return 2;
}

} // namespace

// Draws all the pictures first, then checks them from disk in a second pass. Returns 0 when all is
// well, 1 when something failed and 2 for wrong arguments.
int main(int argc, char** argv) {
    // The same pixels on every machine: no display, Fusion, a font and icon theme from the
    // packages the setup installs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHandler);
    // Qt picks its platform while this is constructed, so the variable has to be set by now.
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() +
                               QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                         QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory));
    QIcon::setThemeName(QStringLiteral("Adwaita"));

    const QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')))
        return usage();
    const QString folder = args.first();
    QString only;
    // How long each view's event loop runs on before and after its picture is taken.
    int settleTime = 30;
    // Options come in pairs after the folder: with "out --only import --settle 100", k is 1, then
    // 3, and the loop ends at 5. An option without its value ends in the usage text; of a repeated
    // one, the last counts.
    for (int k = 1; k < args.size(); k += 2) {
        if (k + 1 >= args.size())
            return usage();
        bool number = true;
        if (args.at(k) == QLatin1String("--only"))
            only = args.at(k + 1);
        else if (args.at(k) == QLatin1String("--settle"))
            settleTime = args.at(k + 1).toInt(&number);
        else
            return usage();
        if (!number || settleTime < 0)
            return usage();
    }
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }

    std::vector<Picture> pictures;
    // Counts problems, not pictures: one that could not be drawn can count again in the check
    // below. Only zero or not matters.
    int failed = 0;
    for (const gallery::Scene& scene : gallery::scenes()) {
        for (bool dark : {false, true}) {
            const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
            const QString file = fileName(scene.view, scene.state, appearance);
            // The text may match anywhere in the file name, so it can select a view, a state or an
            // appearance: "-dark.png" draws the dark ones alone.
            if (!only.isEmpty() && !file.contains(only))
                continue;
            // Set before the scene is built, so its widgets start out with the right colours.
            QApplication::setPalette(dark ? testing::darkPalette() : testing::lightPalette());
            pictures.push_back({scene.view, scene.state, appearance, file});
            const QString path = QDir(folder).filePath(file);
            // A picture left from an earlier run must not pass the check when this drawing fails.
            QFile::remove(path);
            if (!render(scene, dark, path, settleTime)) {
                std::fprintf(stderr, "%s: could not be drawn or written\n", qPrintable(file));
                ++failed;
            }
        }
    }
    if (!writeIndex(folder, pictures)) {
        std::fprintf(stderr, "cannot write index.html in %s\n", qPrintable(folder));
        return 1;
    }

    QFile index(QDir(folder).filePath(QStringLiteral("index.html")));
    index.open(QIODevice::ReadOnly);
    const QString page = QString::fromUtf8(index.readAll());
    int passed = 0;
    for (const Picture& picture : pictures) {
        QString problem = problemWith(QDir(folder).filePath(picture.file));
        // The name is looked for as it is, while the index holds it escaped, so a match needs
        // names free of &, <, > and double quotes.
        if (problem.isEmpty() && !page.contains(QStringLiteral("src=\"%1\"").arg(picture.file)))
            problem = QStringLiteral("not linked from index.html");
        if (problem.isEmpty()) {
            ++passed;
        } else {
            std::fprintf(stderr, "%s: %s\n", qPrintable(picture.file), qPrintable(problem));
            ++failed;
        }
    }
    std::printf("gallery: %d pictures in %s\n", passed, qPrintable(QDir(folder).absolutePath()));
    // A filter that matches no scene leaves nothing passed and counts as a failure.
    return failed == 0 && passed > 0 ? 0 : 1;
}
