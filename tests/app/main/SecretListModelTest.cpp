// What a screen reader hears of a secret row after its name: the kind, then what the row shows,
// each part saying what it is where a project and a tag could sound alike.

#include "app/main/SecretListModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/app/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace orrindel::testing {
namespace {

// Builds a SecretListModel over a prepared store and compares the accessible description of one
// row with the full expected sentence. Each case fills the store, chooses what the list shows, and
// names the row to look at. The steps depend on their order: the store is filled before the model
// loads from it, and the selection or search is set before the list model is made.
struct DescriptionCase {
    const char* name;
    // Fills the store and chooses what the list shows.
    std::function<void(ModelFixture&)> arrange;
    std::function<void(AppModel&)> show;
    // Compared with the row's accessible text, which must match exactly and in one row only.
    QString row;
    QString description;
    friend void PrintTo(const DescriptionCase& which, std::ostream* out) { *out << which.name; }
};

class SecretRowDescription : public ModelFixture,
                             public ::testing::WithParamInterface<DescriptionCase> {
  public:
    // Marks the setup as done before any test body runs, and so before loadedModel() is first
    // called.
    SecretRowDescription() { setupDoneBefore(); }
};

TEST_P(SecretRowDescription, SaysWhatEachPartOfTheRowIs) {
    const DescriptionCase& row = GetParam();
    // Storing comes before loadedModel(), so the case's secrets are there when the model loads.
    row.arrange(*this);
    AppModel& app = loadedModel();
    row.show(app);
    SecretListModel rows(app);
    // Collects every match instead of stopping at the first, so a name listed twice fails as
    // surely as one that is absent.
    QStringList described;
    for (int i = 0; i < rows.rowCount(); ++i)
        if (rows.index(i).data(Qt::AccessibleTextRole).toString() == row.row)
            described << rows.index(i).data(Qt::AccessibleDescriptionRole).toString();
    // Has to end the test on a mismatch, because front() on an empty list is undefined.
    ASSERT_EQ(described.size(), 1) << "no single row " << row.row.toStdString();
    EXPECT_EQ(described.front(), row.description);
}

void showProject(AppModel& app, const char* project) {
    app.selection().setSidebarSelection(SidebarItem::project(project));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecretRowDescription,
    ::testing::Values(
        DescriptionCase{"TextWithoutAnything",
                        [](ModelFixture& f) { f.addSecret("mobile", "API_KEY"); },
                        [](AppModel& app) { showProject(app, "mobile"); }, "API_KEY", "Text"},
        DescriptionCase{"TagsSayTheyAreTags",
                        [](ModelFixture& f) {
                            f.addSecret("mobile", "API_KEY", {"mobile", "prod"});
                        },
                        [](AppModel& app) { showProject(app, "mobile"); }, "API_KEY",
                        "Text, tags: mobile, prod"},
        DescriptionCase{"WhileSearchingTheProjectSaysItIsTheProject",
                        [](ModelFixture& f) {
                            // One tag is spelled like the project. The search lists the secret
                            // outside its project's own view, so the sentence has to name the
                            // project and tell the two apart.
                            f.addSecret("mobile", "API_KEY", {"mobile", "prod"});
                        },
                        [](AppModel& app) { app.selection().setSearch("API"); }, "API_KEY",
                        "Text, project mobile, tags: mobile, prod"},
        DescriptionCase{"AFileWithItsFileNameAndNoTags",
                        [](ModelFixture& f) {
                            f.addSecret("web", "OTHER");
                            f.addFileSecret("web", "CERT", "cert.pem", "contents");
                        },
                        [](AppModel& app) { showProject(app, "web"); }, "CERT", "File, cert.pem"},
        DescriptionCase{"OverridingSharedWithANoteAndTags",
                        [](ModelFixture& f) {
                            // The same name exists in web and in shared, yet only web's row may be
                            // listed. It reports the override before the note, and the tags come
                            // last.
                            f.addSecret("web", "API_KEY", {"prod", "staging"}, "the billing key");
                            f.addSecret("shared", "API_KEY");
                        },
                        [](AppModel& app) { showProject(app, "web"); }, "API_KEY",
                        "Text, Overrides shared, the billing key, tags: prod, staging"},
        DescriptionCase{
            "ASidebarTagListsProjectsAndTags",
            [](ModelFixture& f) {
                // Both secrets carry the tag, so both can be listed. The row looked at lives in
                // mobile, which shows that the tag chosen in the sidebar is not mistaken for the
                // project.
                f.addSecret("web", "TOKEN", {"web"});
                // The note's line break must come out as a space: "Line one line two".
                f.addSecret("mobile", "KEY", {"web", "ci"}, "Line one\nline two");
            },
            [](AppModel& app) { app.selection().setSidebarSelection(SidebarItem::tag("web")); },
            "KEY", "Text, project mobile, Line one line two, tags: web, ci"}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) {
        // googletest builds the test's name from this, so the case names keep to letters, without
        // spaces.
        return std::string(info.param.name);
    });

} // namespace
} // namespace orrindel::testing
