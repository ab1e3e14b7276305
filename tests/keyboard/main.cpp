#include "tests/keyboard/FocusTrail.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Without an X display every test here is skipped, and says why.
class NeedsDisplay : public ::testing::Environment {
  public:
    void SetUp() override {
        GTEST_SKIP() << "needs an X display: run inside scripts/with-display.sh";
    }
};

bool listingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--gtest_list_tests")
            return true;
    return false;
}

} // namespace

// Tests of keyboard focus, default buttons and keys run on a real X server (the xcb platform):
// the offscreen platform moves no focus the way a display server does. Fusion, as everywhere.
int main(int argc, char** argv) {
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    // Listing the tests (the build does it) needs no display at all.
    if (!hasDisplay || listingOnly(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    if (!hasDisplay)
        ::testing::AddGlobalTestEnvironment(new NeedsDisplay);
    // Told with a test's failure; it ends before the application does.
    auto trail = std::make_unique<orrindel::testing::FocusTrail>();
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    if (hasDisplay)
        listeners.Append(trail.get());
    const int failed = RUN_ALL_TESTS();
    listeners.Release(trail.get());
    return failed;
}
