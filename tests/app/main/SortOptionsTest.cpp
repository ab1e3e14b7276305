// The sort choices of a project's list: which items are offered and checked, and what choosing
// one stores.

#include "app/main/SortOptions.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "tests/app/support/ModelFixture.h"

#include <QMenu>

namespace orrindel {
namespace {

using Key = SecretSort::Key;

// Checks the sort choices first as plain data, from keyChoices() and orderChoices(), then through
// a real QMenu that fill() builds for one project. Triggering an item stores a sort in the
// library, and the next fill() shows that stored sort as checked. labels() puts a star after each
// checked choice, so one string list compares wording, order and check marks together.
QStringList labels(const std::vector<SortOptions::Choice>& choices) {
    QStringList out;
    for (const auto& choice : choices)
        out << choice.label + (choice.checked ? QStringLiteral("*") : QString());
    return out;
}

TEST(SortOptionsTest, ChoicesFollowTheCurrentSort) {
    // One sort and the two groups of labels it must give. The flag in a sort is true for
    // ascending: a name sort with false checks "Z to A", a date sort with false checks "Newest
    // First". Manual has no direction to offer, so its order list is empty.
    struct Case {
        SecretSort current;
        QStringList keys;
        QStringList order;
    };
    const Case cases[] = {
        {SecretSort::standard(),
         {"Manual", "Name*", "Date Added", "Last Modified"},
         {"A to Z*", "Z to A"}},
        {{Key::name, false},
         {"Manual", "Name*", "Date Added", "Last Modified"},
         {"A to Z", "Z to A*"}},
        {{Key::added, false},
         {"Manual", "Name", "Date Added*", "Last Modified"},
         {"Oldest First", "Newest First*"}},
        {{Key::modified, true},
         {"Manual", "Name", "Date Added", "Last Modified*"},
         {"Oldest First*", "Newest First"}},
        {{Key::manual, true}, {"Manual*", "Name", "Date Added", "Last Modified"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels(SortOptions::keyChoices(c.current)), c.keys);
        EXPECT_EQ(labels(SortOptions::orderChoices(c.current)), c.order);
    }
}

TEST(SortOptionsTest, ChoosingAnotherKeyStartsAtItsOwnDirection) {
    // From "Name, Z to A": dates start latest first, names A to Z, manual ascending.
    const auto choices = SortOptions::keyChoices({Key::name, false});
    // The indexes follow the order of the labels: Manual, Name, Date Added, Last Modified.
    EXPECT_EQ(choices[0].sort, (SecretSort{Key::manual, true}));
    EXPECT_EQ(choices[1].sort, (SecretSort{Key::name, false})); // the current key stays as it is
    EXPECT_EQ(choices[2].sort, (SecretSort{Key::added, false}));
    EXPECT_EQ(choices[3].sort, (SecretSort{Key::modified, false}));
    // choosingKey() is given no current sort, so it returns the key's own starting direction,
    // unlike the entry for the key in use above.
    EXPECT_EQ(SortOptions::choosingKey(Key::name), (SecretSort{Key::name, true}));
}

class SortMenuTest : public testing::ModelFixture {
  protected:
    SortMenuTest() { setupDoneBefore(); }
    // Finds an action by its exact text and returns null when there is none, which the tests also
    // use to show that an item is gone.
    QAction* item(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text && !action->isSeparator())
                return action;
        }
        return nullptr;
    }
};

TEST_F(SortMenuTest, ChoosingItemsStoresTheSortAndRefilling) {
    addSecret("my-app", "A");
    loadedModel();
    QMenu menu;
    // Nothing has been sorted yet, so Date Added is not the key in use and choosing it starts at
    // newest first.
    SortOptions::fill(menu, *model, "my-app");
    ASSERT_NE(item(menu, "Date Added"), nullptr);
    item(menu, "Date Added")->trigger();
    EXPECT_EQ(model->library().sortOf("my-app"), (SecretSort{Key::added, false}));

    // The same menu is filled again after each choice, since the check marks come from the sort
    // stored at the time of filling.
    SortOptions::fill(menu, *model, "my-app");
    EXPECT_TRUE(item(menu, "Date Added")->isChecked());
    EXPECT_TRUE(item(menu, "Newest First")->isChecked());
    item(menu, "Oldest First")->trigger();
    EXPECT_EQ(model->library().sortOf("my-app"), (SecretSort{Key::added, true}));

    // The key in use chosen again keeps its direction.
    SortOptions::fill(menu, *model, "my-app");
    item(menu, "Date Added")->trigger();
    EXPECT_EQ(model->library().sortOf("my-app"), (SecretSort{Key::added, true}));

    // Leaving the dates for Manual must also remove the direction items of the earlier fill, so a
    // refill replaces the menu's contents and does not add to them.
    item(menu, "Manual")->trigger();
    SortOptions::fill(menu, *model, "my-app");
    EXPECT_EQ(item(menu, "A to Z"), nullptr);
    EXPECT_EQ(item(menu, "Oldest First"), nullptr);
    // Manual is ascending and Name starts at A to Z, so this ends at the standard sort, whatever
    // direction the dates had.
    item(menu, "Name")->trigger();
    EXPECT_EQ(model->library().sortOf("my-app"), SecretSort::standard());
}

TEST_F(SortMenuTest, PausedDisablesEveryItem) {
    addSecret("my-app", "A");
    loadedModel();
    // Set before the menu is filled, so that the items are made while the pause holds.
    model->onboardingArea().setAwaitingSync(true);
    QMenu menu;
    SortOptions::fill(menu, *model, "my-app");
    int items = 0;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        ++items;
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    // Four keys and two directions. Without the count, a menu with no items would pass the loop.
    EXPECT_EQ(items, 6);
}

} // namespace
} // namespace orrindel
