#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

// These tests look at the windows as the desktop sees them: what other programs read from the
// clipboard and the selection, and keys typed into real windows. So they run on the X display;
// without one (as when the build lists the tests) they fall back to offscreen and skip.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
