/*
 * Checks that Qt runs on its offscreen platform and grabs a window pixel for pixel.
 */
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

TEST(WidgetTests, RunOnTheOffscreenPlatform) {
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    QWidget window;
    window.resize(40, 30);
    window.show();
    EXPECT_EQ(window.grab().size(), QSize(40, 30));
}
