/*
 * Checks the flags for open sheets, the project the add secret sheet starts with and the sets of
 * sheets with typed input. SheetsModel asks its host whether a sheet may open and which project to
 * propose, so a fake host stands in with values a test can change. Tests that care about signals
 * call watch() first and then compare the recorded names in order.
 */
#include "app/sheets/SheetsModel.h"
#include "app/sheets/SheetsHost.h"
#include "tests/app/support/SignalNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orrindel::testing {
namespace {

class FakeSheetsHost : public SheetsHost {
  public:
    // Both sheets share one gate, so a single flag closes the two together.
    bool canShowNewProjectSheet() const override { return gateOpen; }
    bool canShowAddSecretSheet() const override { return gateOpen; }
    std::string addSecretProjectDefault() const override { return defaultProject; }

    bool gateOpen = true;
    std::string defaultProject = "p";
};

class Sheets : public ::testing::Test {
  protected:
    void watch() {
        recordSignalNames(sheets,
                          {
                              {"showingNewProject", &SheetsModel::showingNewProjectChanged},
                              {"showingAddSecret", &SheetsModel::showingAddSecretChanged},
                              {"addSecretProject", &SheetsModel::addSecretProjectChanged},
                              {"typedInputSheets", &SheetsModel::typedInputSheetsChanged},
                              {"changed", &SheetsModel::changed},
                          },
                          signalled);
    }

    // Declared before sheets, because members are constructed in this order and SheetsModel takes
    // the host in its constructor.
    FakeSheetsHost host;
    SheetsModel sheets{host};
    std::vector<std::string> signalled;
};

TEST_F(Sheets, OpeningAddSecretSignalsTheFlagThenTheProjectItStartsWith) {
    watch();
    sheets.setShowingAddSecret(true);
    EXPECT_TRUE(sheets.showingAddSecret());
    EXPECT_EQ(sheets.addSecretProject(), "p");
    // The flag is announced before the project, so a listener to the first signal cannot count on
    // hearing about the project yet.
    EXPECT_EQ(signalled, (std::vector<std::string>{"showingAddSecret", "changed",
                                                   "addSecretProject", "changed"}));

    // An equal value changes nothing and signals nothing; closing keeps the project.
    signalled.clear();
    sheets.setShowingAddSecret(true);
    EXPECT_TRUE(signalled.empty());
    sheets.setShowingAddSecret(false);
    EXPECT_EQ(sheets.addSecretProject(), "p");
    EXPECT_EQ(signalled, (std::vector<std::string>{"showingAddSecret", "changed"}));
}

TEST_F(Sheets, AClosedGateTurnsEitherOpeningBackAndKeepsTheProject) {
    host.gateOpen = false;
    // Pairs each setter with its getter, so one loop puts both sheets through the same check.
    const std::vector<std::pair<void (SheetsModel::*)(bool), bool (SheetsModel::*)() const>> flags{
        {&SheetsModel::setShowingNewProject, &SheetsModel::showingNewProject},
        {&SheetsModel::setShowingAddSecret, &SheetsModel::showingAddSecret},
    };
    for (const auto& [set, get] : flags) {
        (sheets.*set)(true);
        EXPECT_FALSE((sheets.*get)());
    }
    // The host proposes "p", but a refused opening must not take it over, so the initial "shared"
    // remains.
    EXPECT_EQ(sheets.addSecretProject(), "shared");
    EXPECT_FALSE(sheets.hasSheetUp());
}

TEST_F(Sheets, TypedInputOfEitherWindowCountsAndEachSetSignalsOnItsOwn) {
    watch();
    const QUuid id = QUuid::createUuid();
    sheets.setSettingsTypedInputSheets({id});
    EXPECT_TRUE(sheets.hasTypedInput());
    // The settings window's set has no signal of its own among those watched; only "changed" tells
    // of it.
    EXPECT_EQ(signalled, (std::vector<std::string>{"changed"}));
    // Emptied first, so that the next check can pass only through the other set.
    sheets.setSettingsTypedInputSheets({});
    sheets.setTypedInputSheets({id});
    EXPECT_TRUE(sheets.hasTypedInput());
    // Typed input alone does not count as a sheet being up; a sheet over the detail does.
    EXPECT_FALSE(sheets.hasSheetUp());
    sheets.setSheetsOverDetail({id});
    EXPECT_TRUE(sheets.hasSheetUp());
}

} // namespace
} // namespace orrindel::testing
