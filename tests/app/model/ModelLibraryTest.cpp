#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The model tests link the whole model library; were it to need QtGui or QtWidgets, the
// libraries would be loaded into this process.
TEST(ModelLibrary, LoadsNeitherQtGuiNorQtWidgets) {
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.is_open());
    std::string line;
    bool core = false;
    while (std::getline(maps, line)) {
        core = core || line.find("libQt6Core") != std::string::npos;
        EXPECT_EQ(line.find("libQt6Gui"), std::string::npos) << line;
        EXPECT_EQ(line.find("libQt6Widgets"), std::string::npos) << line;
    }
    EXPECT_TRUE(core);
}

} // namespace
