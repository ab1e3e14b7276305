/*
 * Drives Kelto's commands in the test process and compares exit status, standard output and
 * standard error exactly, so a change of wording or column widths shows up here. ToolHarness
 * starts with an empty project "shared" and a project "web" that holds KEY, a file, and TOKEN, a
 * text; tests add to its store and then run command lines, each of which leaves its own text in
 * out and err. Statuses are part of the contract: 2 for bad words or an unknown project, 4 for an
 * unreadable keyring, 1 for other errors. Table formatting, mask notes and completion scripts are
 * also checked by direct calls.
 */
#include "ToolHarness.h"

#include "core/store/Project.h"
#include "core/tool/Listing.h"
#include "core/tool/ShellCompletion.h"
#include "core/tool/Usage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orrindel;
using namespace orrindel::test;

namespace {

// Fails both listing calls with the error of a locked collection, so a command stops at its first
// listing; the rest of the in-memory store is inherited unchanged.
class LockedStore : public InMemoryStore {
  public:
    std::vector<std::string> listProjects() override {
        throw StoreError::unavailable("the collection is locked");
    }
    std::vector<SecretSummary> listSecrets(const std::string&) override {
        throw StoreError::unavailable("the collection is locked");
    }
};

} // namespace

TEST(Kelto, NoArgumentsReportsAndShowsUsage) {
    ToolHarness h;
    EXPECT_EQ(h.run({}), 2);
    EXPECT_EQ(h.out, "");
    EXPECT_EQ(h.err, "kelto: no project given\n" + std::string(keltoUsage));
}

TEST(Kelto, HelpGoesToStandardOutput) {
    ToolHarness h;
    for (std::string word : {"help", "-h", "--help"}) {
        EXPECT_EQ(h.run({word, "ignored"}), 0);
        EXPECT_EQ(h.out, keltoUsage);
        EXPECT_EQ(h.err, "");
    }
    // Pins the size in bytes, so an edit of the help text has to change this number as well.
    EXPECT_EQ(keltoUsage.size(), 1149u);
    // Masking is no boundary, and the help says what passes unmasked.
    EXPECT_NE(keltoUsage.find("binary output (a NUL byte, not UTF-8) passes unmasked"),
              std::string_view::npos);
}

TEST(Kelto, ListsProjectsAsJsonAndText) {
    ToolHarness h;
    EXPECT_EQ(h.run({"list", "--json"}), 0);
    // The keys come in alphabetical order, and the line break needs an ordinary literal because a
    // raw string takes \n as two characters.
    EXPECT_EQ(h.out, R"({"projects":[{"count":0,"name":"shared"},{"count":2,"name":"web"}]})"
                     "\n");
    EXPECT_EQ(h.run({"list"}), 0);
    // The first column is as wide as "shared", 6 characters, plus a gap of two; "web" therefore
    // gets 5 spaces.
    EXPECT_EQ(h.out, "shared  0\nweb     2\n");
}

TEST(Kelto, UnknownProjectNamesTheProjects) {
    ToolHarness h;
    EXPECT_EQ(h.run({"nosuch", "true"}), 2);
    EXPECT_EQ(h.err, "kelto: no project \"nosuch\". Projects: shared, web\n");
    EXPECT_EQ(h.run({"list", "nosuch"}), 2);
    EXPECT_EQ(h.err, "kelto: no project \"nosuch\". Projects: shared, web\n");
    EXPECT_EQ(h.out, "");
}

// Another program stored a project's items under a name the project rule refuses: the listing of
// projects leaves it out, and so do runs and listings of its variables, as of any project the list
// doesn't hold.
TEST(Kelto, AProjectTheListLeavesOutIsUnknown) {
    ToolHarness h;
    const std::string service = h.store.service("Bad_Name");
    // The item under the marker account stands for the project itself and the next one for a
    // variable in it. Raw items are needed because the project rule refuses this name.
    h.store.addRawItem({service, std::string(Project::markerAccount), std::nullopt, {}, {}});
    h.store.addRawItem({service, "TOKEN", std::nullopt, toBytes("token-of-bad"), std::nullopt});
    // The first command spells out its type because the list's element type is deduced from it;
    // the braces after it have none of their own.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"Bad_Name", "printenv", "TOKEN"},
          {"list", "Bad_Name"},
          {"list", "Bad_Name", "--json"}}) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        EXPECT_EQ(h.run(command), 2);
        EXPECT_EQ(h.out, "");
        EXPECT_EQ(h.err, "kelto: no project \"Bad_Name\". Projects: shared, web\n");
    }
}

TEST(Kelto, LockedKeyringIsStatusFour) {
    LockedStore store;
    std::string out, err;
    Kelto kelto(
        store, {}, FileMaterializer("/nonexistent/orrindel"), [&](std::string_view t) { out += t; },
        [&](std::string_view t) { err += t; });
    EXPECT_EQ(kelto.run({"list"}), 4);
    EXPECT_EQ(err, "kelto: can't read the keyring (the collection is locked). Is the computer "
                   "unlocked?\n");
    EXPECT_EQ(out, "");
    err.clear();
    // The project list in the report is asked for again; its failure gives "unknown".
    EXPECT_EQ(kelto.storeFailure(StoreError::projectNotFound("x")).message,
              "no project \"x\". Projects: unknown");
}

TEST(Kelto, ListsVariablesWithOriginAndMaskNotes) {
    ToolHarness h;
    h.store.addSecret(textSecret("shared", "API_KEY", "shared-api-key"));
    h.store.addSecret(textSecret("shared", "DB_URL", "shared-db-url"));
    h.store.createProject("app");
    h.store.addSecret(textSecret("app", "DB_URL", "abcd"));
    h.store.addSecret(fileSecret("app", "TOKEN", "a long file value", "t"));
    // The three origins side by side: API_KEY exists only in shared, DB_URL in both, where app's
    // value wins, and TOKEN only in app. DB_URL's "abcd" is too short to mask, though the shared
    // value it hides is longer.
    EXPECT_EQ(h.run({"list", "app"}), 0);
    EXPECT_EQ(h.out, "API_KEY  text  (shared)\n"
                     "DB_URL   text  (overrides shared)  not masked (too short)\n"
                     "TOKEN    file\n");
    EXPECT_EQ(h.run({"list", "app", "--json"}), 0);
    // maskReason and overrides appear just in the row they apply to, so a reader of the JSON has
    // to expect them to be absent.
    EXPECT_EQ(h.out, R"({"project":"app","variables":[)"
                     R"({"kind":"text","masked":true,"name":"API_KEY","source":"shared"},)"
                     R"({"kind":"text","maskReason":"too short","masked":false,"name":"DB_URL",)"
                     R"("overrides":"shared","source":"project"},)"
                     R"({"kind":"file","masked":true,"name":"TOKEN","source":"project"}]})"
                     "\n");
    // Listed directly, shared is a project like others and its rows carry no note of origin.
    EXPECT_EQ(h.run({"list", "shared"}), 0);
    EXPECT_EQ(h.out, "API_KEY  text\nDB_URL   text\n");
}

TEST(Kelto, ListingsShowNamesThatAreNotVariableNamesEscaped) {
    ToolHarness h;
    h.store.foreign = {textSecret("web", "LINE\nFEED", "a long value"),
                       textSecret("web", "TAB\tBACK\\SLASH\x01", "a long value"),
                       textSecret("web", "A=B", "a long value")};
    EXPECT_EQ(h.run({"list", "web"}), 0);
    // Widths are taken from the escaped names. The longest, with its tab, backslash and control
    // byte written out, has 20 characters, so the second column starts after 22.
    EXPECT_EQ(h.out, "A=B                   text\n"
                     "KEY                   file\n"
                     "LINE\\nFEED            text\n"
                     "TAB\\tBACK\\\\SLASH\\x01  text\n"
                     "TOKEN                 text\n");
    EXPECT_EQ(h.run({"list", "web", "--json"}), 0);
    EXPECT_NE(h.out.find(R"("name":"LINE\nFEED")"), std::string::npos) << h.out;
    EXPECT_NE(h.out.find(R"("name":"TAB\tBACK\\SLASH\u0001")"), std::string::npos) << h.out;
    // One line break for the whole JSON text means that none came through from a name.
    EXPECT_EQ(std::count(h.out.begin(), h.out.end(), '\n'), 1);
}

// Items that no project and name lead to are named on standard error, as a run names what it
// leaves out; Orrindel lists them as unreadable. Duplicates are told of apart.
TEST(Kelto, TheProjectListingNamesItemsItCannotPlace) {
    ToolHarness h;
    // With an empty project name, service() gives the part that project services start with; a
    // project name put behind it makes that project's service.
    const std::string prefix = h.store.service("");
    h.store.addRawItem({prefix + "web", "", std::nullopt, toBytes("x"), std::nullopt});
    // Leaving an item out is a notice and no failure: the status stays 0 and standard output is
    // the same as without the item.
    EXPECT_EQ(h.run({"list"}), 0);
    EXPECT_EQ(h.out, "shared  0\nweb     2\n");
    EXPECT_EQ(h.err, "kelto: left out 1 keyring item that no project and name lead to (web/(no "
                     "name)); Orrindel lists it as unreadable.\n");

    // A project name that the store's rule refuses; its own item is named as the project.
    const std::string marker(Project::markerAccount);
    h.store.addRawItem({prefix + "Bad\nProject", marker, std::nullopt, {}, toBytes("{}")});
    h.store.addRawItem({prefix + "Bad\nProject", "TOKEN", std::nullopt, toBytes("x"), {}});
    for (const char* json : {"", "--json"}) {
        // The empty string stands for the plain listing; passing it on as a word would make it a
        // project name.
        EXPECT_EQ(h.run(json[0] ? std::vector<std::string>{"list", json}
                                : std::vector<std::string>{"list"}),
                  0);
        // The item without a name is still in the store, so the count goes from 1 to 3 and the
        // sentence turns to the plural.
        EXPECT_EQ(h.err, "kelto: left out 3 keyring items that no project and name lead to "
                         "(Bad\\nProject/TOKEN, Bad\\nProject and web/(no name)); Orrindel lists "
                         "them as unreadable.\n")
            << json;
    }
}

// Characters beyond ASCII that break a line, hide in one or turn the text around them are escaped
// like the ASCII controls, in the listings and in the notices of what was left out; the JSON
// listing escapes them as JSON does, so that it still reads back as the same name (beyond U+FFFF
// as a surrogate pair, where the plain listing writes "\U" and eight digits). Other characters
// beyond ASCII are shown as they are.
TEST(Kelto, ListingsEscapeLineBreaksAndHiddenCharactersBeyondAscii) {
    // `json` starts as a copy of `shown`, so `shown` has to be declared before it. The third value
    // is given where the two differ, above U+FFFF: for U+E0001, 0xE0001 - 0x10000 = 0xD0001, whose
    // upper ten bits 0x340 give D800 + 340 = DB40 and whose lower ten give DC00 + 1 = DC01.
    struct Case {
        std::string name;
        std::string shown;
        // In JSON, when it is written otherwise.
        std::string json = shown;
    } cases[] = {
        {"LINE\u2028SEPARATOR", "LINE\\u2028SEPARATOR"},
        {"PARA\u2029SEPARATOR", "PARA\\u2029SEPARATOR"},
        {"NEXT\u0085LINE", "NEXT\\u0085LINE"},
        {"ZERO\u200BWIDTH", "ZERO\\u200bWIDTH"},
        {"C1\u0080", "C1\\u0080"},
        {"C1\u009F", "C1\\u009f"},
        {"LRM\u200E", "LRM\\u200e"},
        {"RLM\u200F", "RLM\\u200f"},
        {"LRE\u202A", "LRE\\u202a"},
        {"RLE\u202B", "RLE\\u202b"},
        {"PDF\u202C", "PDF\\u202c"},
        {"LRO\u202D", "LRO\\u202d"},
        {"RLO\u202Etxt.exe", "RLO\\u202etxt.exe"},
        {"LRI\u2066", "LRI\\u2066"},
        {"RLI\u2067", "RLI\\u2067"},
        {"FSI\u2068", "FSI\\u2068"},
        {"PDI\u2069", "PDI\\u2069"},
        {"ALM\u061C", "ALM\\u061c"},
        {"BOM\uFEFF", "BOM\\ufeff"},
        // Default-ignorable code points and format characters.
        {"SOFT\u00ADHYPHEN", "SOFT\\u00adHYPHEN"},
        {"CGJ\u034F", "CGJ\\u034f"},
        {"FILLER\u115F", "FILLER\\u115f"},
        {"MVS\u180E", "MVS\\u180e"},
        {"ZWNJ\u200C", "ZWNJ\\u200c"},
        {"ZWJ\u200D", "ZWJ\\u200d"},
        {"WJ\u2060", "WJ\\u2060"},
        {"INVISIBLE\u2061\u2062\u2063\u2064", "INVISIBLE\\u2061\\u2062\\u2063\\u2064"},
        {"HANGUL\u3164FILLER", "HANGUL\\u3164FILLER"},
        {"VS16\uFE0F", "VS16\\ufe0f"},
        {"ANCHOR\uFFF9", "ANCHOR\\ufff9"},
        {"TAG\U000E0000", "TAG\\U000e0000", "TAG\\udb40\\udc00"},
        {"TAG\U000E0001", "TAG\\U000e0001", "TAG\\udb40\\udc01"},
        {"TAG\U000E0041", "TAG\\U000e0041", "TAG\\udb40\\udc41"},
        {"TAG\U000E007F", "TAG\\U000e007f", "TAG\\udb40\\udc7f"},
        {"BEAM\U0001D173", "BEAM\\U0001d173", "BEAM\\ud834\\udd73"},
        // Shown as they are: letters, an emoji, CJK, combining marks that show.
        {"CAF\u00c9\u2027", "CAF\u00c9\u2027"},
        {"NEIGHBOURS\u061B\u202F\u2070", "NEIGHBOURS\u061B\u202F\u2070"},
        {"SMILE\U0001F600", "SMILE\U0001F600"},
        {"CJK\u6F22\u5B57", "CJK\u6F22\u5B57"},
        {"CAFE\u0301\u0308\u05B0", "CAFE\u0301\u0308\u05B0"},
        {"MATH\U0001D400\U000E0100", "MATH\U0001D400\\U000e0100", "MATH\U0001D400\\udb40\\udd00"},
    };
    // Each name gets a new harness, so the counts below don't depend on the cases before it.
    for (const auto& c : cases) {
        ToolHarness h;
        h.store.foreign = {textSecret("web", c.name, "a long value")};
        EXPECT_EQ(h.run({"list", "web"}), 0);
        EXPECT_NE(h.out.find(c.shown + "  text\n"), std::string::npos) << h.out;
        // Three rows: KEY, TOKEN and the added name. A fourth line break would mean that the name
        // had split its row.
        EXPECT_EQ(std::count(h.out.begin(), h.out.end(), '\n'), 3) << h.out;

        EXPECT_EQ(h.run({"list", "web", "--json"}), 0);
        EXPECT_NE(h.out.find("\"name\":\"" + c.json + "\""), std::string::npos) << h.out;
        // With exceptions off, bad JSON gives a discarded value, which has to be ruled out before
        // it is indexed.
        auto listing = nlohmann::json::parse(h.out, nullptr, false);
        ASSERT_FALSE(listing.is_discarded()) << h.out;
        // Reads the name back through a JSON parser: the escapes must decode to the stored name,
        // in exactly one row.
        EXPECT_EQ(std::count_if(listing["variables"].begin(), listing["variables"].end(),
                                [&](const auto& row) { return row["name"] == c.name; }),
                  1)
            << h.out;

        // A run leaves the secret out, says so and still starts the command, so the status is that
        // of `true`.
        EXPECT_EQ(h.run({"web", "true"}), 0);
        EXPECT_EQ(h.err, "kelto: left out 1 secret whose name isn't a valid variable name (" +
                             c.shown + "); Orrindel shows it.\n");

        // A project's own item is named as the project.
        ToolHarness unplaced;
        const std::string service = unplaced.store.service("") + c.name;
        unplaced.store.addRawItem(
            {service, std::string(Project::markerAccount), std::nullopt, {}, toBytes("{}")});
        unplaced.store.addRawItem({service, "TOKEN", std::nullopt, toBytes("x"), {}});
        EXPECT_EQ(unplaced.run({"list"}), 0);
        EXPECT_EQ(unplaced.err,
                  "kelto: left out 2 keyring items that no project and name lead to (" + c.shown +
                      "/TOKEN and " + c.shown + "); Orrindel lists them as unreadable.\n");
    }
}

TEST(Kelto, MaskNotesFollowTheHideChoice) {
    ResolvedVariable v{.name = "A", .value = toBytes("abc")};
    // An explicit choice to hide beats the length rule: 3 bytes get no note. Cell 2 is the row's
    // column of notes.
    v.metadata.hideInAgentOutput = true;
    EXPECT_EQ(variableRow(v, "p")[2], "");
    // The opposite choice leaves even a long value unmasked, and the reason given is the choice,
    // not the length.
    v.metadata.hideInAgentOutput = false;
    v.value = toBytes("a very long value indeed");
    EXPECT_EQ(variableRow(v, "p")[2], "not masked (turned off)");
    // Without a choice the length decides, and 5 bytes are too few.
    v.metadata.hideInAgentOutput.reset();
    v.value = toBytes("12345");
    EXPECT_EQ(variableRow(v, "p")[2], "not masked (too short)");
    // An empty value has nothing to look for in the output, so here the choice to hide doesn't
    // help.
    v.value = {};
    v.metadata.hideInAgentOutput = true;
    EXPECT_EQ(variableRow(v, "p")[2], "not masked (too short)");
}

TEST(Kelto, EmptyListingsWriteNothingOrAnEmptyList) {
    ToolHarness h;
    h.store.createProject("empty");
    // A project without variables is no error; the text listing writes nothing, while the JSON one
    // still writes a complete object that can be parsed.
    EXPECT_EQ(h.run({"list", "empty"}), 0);
    EXPECT_EQ(h.out, "");
    EXPECT_EQ(h.run({"list", "empty", "--json"}), 0);
    EXPECT_EQ(h.out, "{\"project\":\"empty\",\"variables\":[]}\n");
}

TEST(FormatTable, PadsAllButTheLastCellAndTrimsLines) {
    EXPECT_EQ(formatTable({}), "");
    // The columns are 3 and 2 wide with a gap of two, so "a" is followed by 4 spaces and "d" by 3.
    // The empty last cell of the first row leaves no trailing spaces, and a row may have fewer
    // cells than the others.
    EXPECT_EQ(formatTable({{"a", "bb", ""}, {"ccc", "d", "e"}, {"f"}}), "a    bb\nccc  d   e\nf\n");
}

TEST(Kelto, CompletionWritesTheScriptUnchanged) {
    ToolHarness h;
    for (Shell shell : allShells) {
        // Goes through allShells, so a shell added there is covered, and its shellName has to be a
        // word that the parser accepts.
        EXPECT_EQ(h.run({"completion", std::string(shellName(shell))}), 0);
        EXPECT_EQ(h.out, ShellCompletion::script(shell));
        EXPECT_TRUE(h.out.ends_with("\n"));
    }
    EXPECT_TRUE(
        ShellCompletion::script(Shell::bash).ends_with("complete -o default -F _kelto kelto\n"));
    // zsh looks for the #compdef tag in the first line when it loads the script from its function
    // path; the compdef call at the end serves a script that is run with eval.
    EXPECT_TRUE(ShellCompletion::script(Shell::zsh).starts_with("#compdef kelto\n"));
    EXPECT_TRUE(ShellCompletion::script(Shell::zsh).ends_with("compdef _kelto kelto\n"));
    EXPECT_TRUE(ShellCompletion::script(Shell::fish).starts_with("# Tab completion for kelto.\n"));
    EXPECT_EQ(h.run({"completion", "Zsh"}), 2);
}

TEST(ShellCompletion, LoadLinesAndFishFile) {
    // The first test stops other shells that read the same startup file, and "${BASH_VERSION-}"
    // expands to nothing instead of failing under set -u. command -v keeps the line quiet where
    // kelto isn't installed.
    EXPECT_EQ(ShellCompletion::rcLine(Shell::bash),
              "[ -n \"${BASH_VERSION-}\" ] && command -v kelto >/dev/null 2>&1 && eval \"$(kelto "
              "completion bash)\"");
    EXPECT_EQ(ShellCompletion::rcLine(Shell::zsh),
              "command -v kelto >/dev/null 2>&1 && eval \"$(kelto completion zsh)\"");
    auto fish = ShellCompletion::fishFileContent();
    EXPECT_TRUE(fish.starts_with("# orrindel:start\n# Tab completion for kelto.\n"));
    // The content ends at the closing marker with no line break after it.
    EXPECT_TRUE(fish.ends_with("'(__kelto_complete_command)'\n# orrindel:end"));
}

TEST(Kelto, UnknownErrorsAreStatusOne) {
    ToolHarness h;
    // Made ahead of the run with group read added, mode 0740, so kelto meets a folder that isn't
    // private. web's KEY is a file secret, which is why even `true` needs the folder.
    std::filesystem::create_directories(h.runRoot());
    std::filesystem::permissions(h.runRoot(), std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::group_read);
    EXPECT_EQ(h.run({"web", "true"}), 1);
    EXPECT_EQ(h.err, "kelto: " + h.runRoot() +
                         " isn't a private folder owned by you, so kelto won't put file secrets "
                         "there. Remove it and try again.\n");
}
