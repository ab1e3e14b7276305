/*
 * Checks how projects and secrets are sorted, and how dragging a name to a new place changes
 * stored positions. Sorting puts positioned entries before those without a position and uses names
 * to settle ties. Moving returns only the positions that have to be written: usually a single new
 * one, or a renumbering when the neighbours leave no usable gap. Small helpers build summaries and
 * reduce sorted lists to their ids for comparison.
 */
#include "core/store/Ordering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrindel;
using Ordering::PositionMap;
using Names = std::vector<std::string>;

namespace {

// Neither date argument is given, so only dates inside the metadata could count.
SecretSummary summary(std::string project, std::string name, SecretMetadata metadata = {}) {
    return SecretSummary::make(std::move(project), std::move(name), std::move(metadata),
                               std::nullopt, std::nullopt, false);
}

SecretSummary positioned(std::string name, double position) {
    return summary("p", std::move(name), SecretMetadata{.position = position});
}

SecretSummary added(std::string name, std::optional<Date> date) {
    return SecretSummary::make("p", std::move(name), {}, date, std::nullopt, false);
}

// An id has the form project/name, which lets a test tell apart secrets of the same name in
// different projects.
std::vector<std::string> ids(const std::vector<SecretSummary>& summaries) {
    std::vector<std::string> result;
    for (const auto& s : summaries)
        result.push_back(s.id());
    return result;
}

// Lower positions come first, equal ones go by name, and names without a position follow. So z and
// y, both at 5, give y, z, and then x. "shared" leads in every case: it is added if missing,
// listed once if repeated, and its own position has no effect.
TEST(OrderingProjects, SharedFirstThenPositionedThenByName) {
    EXPECT_EQ(Ordering::sortProjects({"b", "shared", "a", "c"}, {{"c", 1000}, {"a", 3000}}),
              (Names{"shared", "c", "a", "b"}));
    EXPECT_EQ(Ordering::sortProjects({"z", "y", "x"}, {{"z", 5}, {"y", 5}}),
              (Names{"shared", "y", "z", "x"}));
    EXPECT_EQ(Ordering::sortProjects({}, {}), Names{"shared"});
    EXPECT_EQ(Ordering::sortProjects({"shared", "b", "B", "shared"}, {{"shared", -1}}),
              (Names{"shared", "B", "b"}));
    EXPECT_EQ(Ordering::sortProjects({"a", "b"}, {{"b", -0.5}}), (Names{"shared", "b", "a"}));
}

// B at 1 comes first, A and C tie at 2 and go by name, and then A0 and D follow without positions.
// Asking for descending order changes nothing.
TEST(OrderingSecrets, ManualIgnoresDirection) {
    std::vector<SecretSummary> list{summary("p", "D"), positioned("C", 2), positioned("B", 1),
                                    positioned("A", 2), summary("p", "A0")};
    const Names expected{"p/B", "p/A", "p/C", "p/A0", "p/D"};
    EXPECT_EQ(ids(Ordering::sortSummaries(list, {SecretSort::Key::manual, true})), expected);
    EXPECT_EQ(ids(Ordering::sortSummaries(list, {SecretSort::Key::manual, false})), expected);
}

// x/B and z/B have equal names and keep their input order both ways. Descending order therefore
// can't be made by reversing the ascending list, which would put z/B first.
TEST(OrderingSecrets, NameSortIsStableInBothDirections) {
    std::vector<SecretSummary> list{summary("x", "B"), summary("y", "A"), summary("z", "B"),
                                    summary("w", "a")};
    EXPECT_EQ(ids(Ordering::sortSummaries(list, SecretSort::standard())),
              (Names{"y/A", "x/B", "z/B", "w/a"}));
    EXPECT_EQ(ids(Ordering::sortSummaries(list, {SecretSort::Key::name, false})),
              (Names{"w/a", "x/B", "z/B", "y/A"}));
}

// A missing date counts as earlier than any date. Ties, including those between undated entries,
// go by ascending name in both directions, so TIE_A stays ahead of TIE_B.
TEST(OrderingSecrets, DatesWithUndatedFirstAscendingAndLastDescending) {
    std::vector<SecretSummary> list{added("OLD", Date{1}),   added("Z_UNDATED", std::nullopt),
                                    added("NEW", Date{9}),   added("A_UNDATED", std::nullopt),
                                    added("TIE_B", Date{5}), added("TIE_A", Date{5})};
    EXPECT_EQ(ids(Ordering::sortSummaries(list, {SecretSort::Key::added, true})),
              (Names{"p/A_UNDATED", "p/Z_UNDATED", "p/OLD", "p/TIE_A", "p/TIE_B", "p/NEW"}));
    EXPECT_EQ(ids(Ordering::sortSummaries(list, {SecretSort::Key::added, false})),
              (Names{"p/NEW", "p/TIE_A", "p/TIE_B", "p/OLD", "p/A_UNDATED", "p/Z_UNDATED"}));
}

TEST(OrderingSecrets, ModifiedUsesTheSummarysModifiedDate) {
    auto a = SecretSummary::make("p", "A", {}, Date{100}, Date{1}, false);
    // The date in the metadata wins over the one passed to make: B counts as modified at 0, not
    // 50, and so comes before A at 1.
    auto b = SecretSummary::make("p", "B", SecretMetadata{.modified = Date{0}}, Date{200}, Date{50},
                                 false);
    EXPECT_EQ(ids(Ordering::sortSummaries({a, b}, {SecretSort::Key::modified, true})),
              (Names{"p/B", "p/A"}));
    EXPECT_EQ(ids(Ordering::sortSummaries({a, b}, {SecretSort::Key::added, true})),
              (Names{"p/A", "p/B"}));
}

// One move in the manual order, with the positions stored before it and the changes it should
// return.
struct MoveCase {
    const char* what;
    Names names;
    PositionMap positions;
    // Both index the list as it is before the move, and "to" is the gap to drop into. Dropping at
    // from or from + 1 therefore leaves the name where it is.
    std::size_t from, to;
    // Only the positions that must be written; empty when nothing changes.
    PositionMap expected;
};

TEST(OrderingMove, Cases) {
    const Names abc{"a", "b", "c"};
    const PositionMap spaced{{"a", 1000}, {"b", 2000}, {"c", 3000}};
    // At an edge the new position is one spacing beyond the neighbour: 1000 - 1000 = 0 at the
    // front, 3000 + 1000 = 4000 at the end. Between two names it is the midpoint, as 2500 between
    // 2000 and 3000. A gap of 0.001 or less, neighbours in the wrong order or a missing position
    // renumber the list as 1000, 2000, 3000. Indexes out of range return nothing.
    const MoveCase cases[] = {
        {"to its own index", abc, spaced, 1, 1, {}},
        {"to just after itself", abc, spaced, 1, 2, {}},
        {"last to the end", abc, spaced, 2, 3, {}},
        {"c to the front", abc, spaced, 2, 0, {{"c", 0}}},
        {"a to the end", abc, spaced, 0, 3, {{"a", 4000}}},
        {"a to just before c", abc, spaced, 0, 2, {{"a", 2500}}},
        {"c between a and b, too close",
         abc,
         {{"a", 1000}, {"b", 1000.0005}, {"c", 3000}},
         2,
         1,
         {{"c", 2000}, {"b", 3000}}},
        {"gap of exactly the minimum",
         {"x", "y", "m"},
         {{"x", 0}, {"y", 0.001}, {"m", 5}},
         2,
         1,
         {{"y", 3000}, {"m", 2000}, {"x", 1000}}},
        {"gap just above the minimum",
         {"x", "y", "m"},
         {{"x", 0}, {"y", 0.0011}, {"m", 5}},
         2,
         1,
         {{"m", 0.00055}}},
        {"neighbours out of order renumber",
         {"x", "y", "m"},
         {{"x", 10}, {"y", 5}, {"m", 1}},
         2,
         1,
         {{"x", 1000}, {"m", 2000}, {"y", 3000}}},
        {"a name without position renumbers",
         abc,
         {{"a", 1000}, {"b", 2000}},
         2,
         0,
         {{"c", 1000}, {"a", 2000}, {"b", 3000}}},
        {"empty map returns every name", abc, {}, 0, 2, {{"b", 1000}, {"a", 2000}, {"c", 3000}}},
        {"single item keeps its place", {"a"}, {{"a", 7}}, 0, 1, {}},
        {"two items swap", {"a", "b"}, {{"a", 1000}, {"b", 2000}}, 1, 0, {{"b", 0}}},
        {"index outside the list", abc, spaced, 3, 0, {}},
        {"drop beyond the end", abc, spaced, 0, 4, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ordering::moveManually(c.names, c.positions, c.from, c.to), c.expected) << c.what;
}

TEST(OrderingMove, ConstantsAndUnchangedPositionsAreLeftOut) {
    EXPECT_EQ(Ordering::spacing, 1000.0);
    EXPECT_EQ(Ordering::minimumGap, 0.001);
    // Renumbering returns only names whose position changes.
    EXPECT_EQ(Ordering::moveManually({"a", "b", "c"}, {{"a", 1000}, {"b", 2000}}, 2, 1),
              (PositionMap{{"c", 2000}, {"b", 3000}}));
}

} // namespace
