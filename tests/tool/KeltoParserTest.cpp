/*
 * Checks KeltoParser::parse as a plain function from words to an invocation, with no store or
 * process involved. One table pairs accepted words with the exact variant value they give, the
 * other pairs refused words with their message. Refusals go through failure(), which also requires
 * exit code 2 and the usage text for each of them.
 */
#include "core/tool/KeltoParser.h"
#include "core/tool/KeltoError.h"

#include <gtest/gtest.h>

using namespace orrindel;
namespace inv = orrindel::invocation;

namespace {

KeltoInvocation parse(std::vector<std::string> words) {
    return KeltoParser::parse(words);
}

std::string failure(std::vector<std::string> words) {
    try {
        KeltoParser::parse(words);
    } catch (const KeltoError& error) {
        EXPECT_EQ(error.exitCode, 2);
        EXPECT_TRUE(error.showUsage);
        return error.message;
    }
    // Reached when nothing was thrown: the test is marked as failed, and the loop over the table
    // goes on to the next case.
    ADD_FAILURE() << "parsed";
    return {};
}

} // namespace

TEST(KeltoParser, RecognisesEveryForm) {
    // Run's values are the project, the required names, --no-mask and the command; ExportEnv's are
    // the words, --example and --replace. Options of a run count only between the project and the
    // command: the first "--" is dropped and ends them, a leading --no-mask is taken as the
    // project, and --require takes the next word whatever it looks like. Repeated lists add up
    // with duplicates kept, so "A" and then "B,A" give A, B, A. One literal is split after \x80
    // because the A behind it is a hex digit and would join the escape.
    struct Case {
        std::vector<std::string> words;
        KeltoInvocation expected;
    } cases[] = {
        {{"list"}, inv::ListProjects{false}},
        {{"list", "--json"}, inv::ListProjects{true}},
        {{"list", "--json", "web"}, inv::ListVariables{"web", true}},
        {{"list", "web", "--json"}, inv::ListVariables{"web", true}},
        {{"list", "--json", "web", "--json"}, inv::ListVariables{"web", true}},
        {{"help", "me"}, inv::Help{}},
        {{"-h", "list"}, inv::Help{}},
        {{"--help"}, inv::Help{}},
        {{"completion", "zsh"}, inv::Completion{Shell::zsh}},
        {{"completion", "fish"}, inv::Completion{Shell::fish}},
        {{"import", "--json"}, inv::ImportEnv{{"--json"}}},
        {{"import"}, inv::ImportEnv{{}}},
        {{"export", "a", "b", "--example", "--replace"}, inv::ExportEnv{{"a", "b"}, true, true}},
        {{"export", "--example"}, inv::ExportEnv{{}, true, false}},
        {{"web", "--require", "API_KEY,DB_URL", "--no-mask", "--", "npm", "run", "dev"},
         inv::Run{"web", {"API_KEY", "DB_URL"}, true, {"npm", "run", "dev"}}},
        {{"web", "--require=A", "--require", "B,A", "node"},
         inv::Run{"web", {"A", "B", "A"}, false, {"node"}}},
        {{"web", "--require", " A ,\t,B\xc2\xa0", "node"},
         inv::Run{"web", {"A", "B"}, false, {"node"}}},
        // An ideographic space is trimmed; an overlong or cut-off form of a space is not one.
        {{"web", "--require",
          "\xe3\x80\x80"
          "A\xc0\xa0,B\xe3\x80",
          "node"},
         inv::Run{"web", {"A\xc0\xa0", "B\xe3\x80"}, false, {"node"}}},
        {{"web", "--require", "--no-mask", "node"},
         inv::Run{"web", {"--no-mask"}, false, {"node"}}},
        {{"web", "--", "--no-mask"}, inv::Run{"web", {}, false, {"--no-mask"}}},
        {{"web", "node", "--no-mask"}, inv::Run{"web", {}, false, {"node", "--no-mask"}}},
        {{"web", "--", "--", "x"}, inv::Run{"web", {}, false, {"--", "x"}}},
        {{"--no-mask", "web", "node"}, inv::Run{"--no-mask", {}, false, {"web", "node"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.words), c.expected) << ::testing::PrintToString(c.words);
}

TEST(KeltoParser, RefusesBadShapesWithTheirSentences) {
    // Where two rules are broken, the table fixes which one is reported: three words with
    // --replace complain about --replace, not about the count. A list such as " , ," counts as
    // missing, since its names are empty once trimmed. Shell names are case-sensitive.
    struct Case {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{}, "no project given"},
        {{"list", "a", "b"}, "list takes at most one project"},
        {{"import", "a", "b", "c"}, "import takes at most a project and a file"},
        {{"export", "--replace"}, "--replace only goes with --example"},
        {{"export", "a", "b", "c", "--replace"}, "--replace only goes with --example"},
        {{"export", "a", "b", "c"},
         "export takes at most a project and a file. A project named export can't run commands "
         "through kelto; rename it to use it with kelto."},
        {{"completion"}, "completion takes zsh, bash or fish"},
        {{"completion", "Zsh"}, "completion takes zsh, bash or fish"},
        {{"completion", "zsh", "bash"}, "completion takes zsh, bash or fish"},
        {{"web", "--require"}, "--require needs a list of names"},
        {{"web", "--require=", "node"}, "--require needs a list of names"},
        {{"web", "--require", " , ,", "node"}, "--require needs a list of names"},
        {{"web", "--no-mask"}, "no command given for web"},
        {{"web", "--"}, "no command given for web"},
    };
    // The words are printed on a mismatch because the cases carry no labels.
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.words), c.message) << ::testing::PrintToString(c.words);
}

TEST(KeltoParser, LineBreaksAreNotTrimmedFromRequiredNames) {
    // Spaces and tabs around a name are trimmed but a line feed stays part of it. std::get throws
    // if the words parse to anything but a run, which fails the test.
    auto run = std::get<inv::Run>(parse({"web", "--require", "A\n", "x"}));
    EXPECT_EQ(run.require, std::vector<std::string>{"A\n"});
}
