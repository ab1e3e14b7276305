// Typing one character into the main window's search field with 1,000 secrets in 50 projects:
// from the key press until the list has been redrawn with the matches. Beside it, in the same
// run: the model's filtering alone, and the same key press into a bare line edit above an empty
// list of the same size, which is what any keystroke costs on this machine.
#include "BenchProcess.h"

#include "app/application/AppModel.h"
#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/main/SecretListModel.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/SystemClock.h"
#include "app/shell/TimerScheduler.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/QuietServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

namespace {

using namespace orrindel;

constexpr int rounds = 31;
constexpr int projectCount = 50;
constexpr int perProject = 20;
constexpr double targetMs = 8;

// The median of `timed`, each run after an untimed `reset`.
template <class Reset, class Timed>
double medianAfterReset(const Reset& reset, const Timed& timed) {
    std::vector<double> times;
    for (int i = 0; i <= rounds; ++i) {
        reset();
        const auto start = std::chrono::steady_clock::now();
        timed();
        const auto end = std::chrono::steady_clock::now();
        if (i > 0) // the first round warms up
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    return bench::median(std::move(times));
}

// One keystroke into the empty field, until the list under it has painted.
void typeOneCharacter(QLineEdit& field, QListView& list) {
    QTest::keyClick(&field, Qt::Key_S);
    QApplication::processEvents();
    list.viewport()->repaint();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto store = std::make_shared<InMemoryStore>();
    for (int p = 0; p < projectCount; ++p) {
        const std::string project = "project-" + std::to_string(p);
        store->createProject(project);
        for (int i = 0; i < perProject; ++i)
            store->addSecret(
                {project, "SECRET_" + std::to_string(i), toBytes("value-" + std::to_string(i)),
                 SecretMetadata{.note = "note " + std::to_string(i),
                                .tags = std::vector<std::string>{"tag" + std::to_string(i % 7)}}});
    }
    QTemporaryDir folder;
    IniSettingsStore settings(folder.filePath("settings.ini"));
    settings.setText("onboardingState", "notNeeded");
    AppModel::Setup setup;
    setup.store = store;
    setup.history = FileHistory::atRoot(folder.path().toStdString() + "/history");
    setup.defaults = &settings;
    setup.home = folder.path().toStdString();
    setup.testNamespace = true;
    setup.clock = std::make_shared<SystemClock>();
    setup.scheduler = std::make_shared<TimerScheduler>();
    fakes::fillQuietServices(setup);
    AppModel model(setup);
    model.reload();

    MainWindow window(model);
    window.resize(1040, 680);
    window.show();
    QApplication::processEvents();
    QListView& list = *window.secretList()->list();
    QLineEdit& search = *window.searchField();
    search.setFocus();
    const double typing = medianAfterReset(
        [&] {
            // Backspace, as a user would, so the model sees the field empty again.
            search.end(false);
            QTest::keyClick(&search, Qt::Key_Backspace);
            QApplication::processEvents();
            list.viewport()->repaint();
        },
        [&] { typeOneCharacter(search, list); });
    const std::size_t listed = window.secretList()->rows()->summaries().size();

    std::size_t matched = 0;
    const double filtering =
        medianAfterReset([] {}, [&] { matched = model.selection().visibleSummaries().size(); });

    QWidget bare;
    auto* layout = new QVBoxLayout(&bare);
    auto* field = new QLineEdit;
    auto* empty = new QListView;
    empty->setModel(new QStringListModel(empty));
    layout->addWidget(field);
    layout->addWidget(empty, 1);
    bare.resize(320, 680);
    bare.show();
    QApplication::processEvents();
    const double baseline = medianAfterReset(
        [&] {
            field->clear();
            QApplication::processEvents();
        },
        [&] { typeOneCharacter(*field, *empty); });

    std::printf("Search: one character typed, %d secrets in %d projects, median of %d\n",
                projectCount * perProject, projectCount, rounds);
    std::printf("%-44s %10s %10s\n", "", "ms", "x bare");
    std::printf("%-44s %10.3f %10.1f\n", "main window: key press to redrawn list", typing,
                typing / baseline);
    std::printf("%-44s %10.3f %10.1f\n", "model: visible list for the search", filtering,
                filtering / baseline);
    std::printf("%-44s %10.3f %10.1f\n", "baseline: bare field over an empty list", baseline, 1.0);
    std::printf("rows listed after typing: %zu (model: %zu)\n", listed, matched);
    std::printf("target: %.0f ms median for the main window: %s\n", targetMs,
                typing <= targetMs ? "met" : "NOT met");
    return 0;
}
