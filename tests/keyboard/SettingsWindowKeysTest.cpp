#include "app/shell/SettingsTab.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/Scenes.h"
#include "kit/AccentStore.h"
#include "tests/app/support/ModelFixture.h"
#include "tests/keyboard/Keys.h"

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// The settings window as the application makes it, on the X display.
class SettingsWindowKeys : public ModelFixture {
  protected:
    void SetUp() override {
        setupDoneBefore();
        loadedModel();
        accents = std::make_unique<kit::AccentStore>(settings->settings());
        updates = UpdateController::make(true);
    }
    void TearDown() override { window.reset(); }

    SceneWindow* open() {
        window = makeSettingsWindow(SceneServices{
            .model = *model,
            .settings = *settings,
            .accents = *accents,
            .updates = *updates,
            .openWindow = [](const std::string&) {},
            .closeWindow = [](QWidget*) {},
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 30'000));
        return window.get();
    }

    std::unique_ptr<kit::AccentStore> accents;
    std::unique_ptr<UpdateController> updates;
    std::unique_ptr<SceneWindow> window;
};

TEST_F(SettingsWindowKeys, TheTitleSaysItIsTheSettingsWindow) {
    settings->setText(settingsTabKey, rawValue(SettingsTab::fileChanges));
    EXPECT_EQ(open()->windowTitle(), QString::fromUtf8("Settings \u2014 File Changes"));
}

struct CloseKey {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const CloseKey& key, std::ostream* out) {
    *out << key.what;
}

class SettingsWindowCloseKeys : public SettingsWindowKeys,
                                public ::testing::WithParamInterface<CloseKey> {};

TEST_P(SettingsWindowCloseKeys, TheKeyClosesTheWindow) {
    SceneWindow* shown = open();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && focused->window() == shown);
    pressKey(GetParam().key, GetParam().modifiers);
    EXPECT_TRUE(eventually([&] { return !shown->isVisible(); })) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Keys, SettingsWindowCloseKeys,
                         ::testing::Values(CloseKey{"Escape", Qt::Key_Escape, Qt::NoModifier},
                                           CloseKey{"Ctrl+W", Qt::Key_W, Qt::ControlModifier}),
                         [](const auto& info) {
                             return info.param.key == Qt::Key_Escape ? "Escape" : "ControlW";
                         });

} // namespace
} // namespace orrindel::testing
