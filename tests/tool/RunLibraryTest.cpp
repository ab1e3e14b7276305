#include "KeltoProcess.h"

#include "core/platform/ItemAttributes.h"
#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "core/store/Unicode.h"
#include "tests/support/ForeignItem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::test;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The masked output of `script`, run by kelto with TOKEN holding `value`, followed by the
// libraries the running tool has mapped (its memory map, read by the command from its parent).
std::string maskedRunAndItsLibraries(const std::string& project, const std::string& value,
                                     const std::string& script) {
    if (auto problem = seedKeyring(project, {textSecret(project, "TOKEN", value)})) {
        ADD_FAILURE() << *problem;
        return {};
    }
    KeltoProcess kelto;
    kelto.extraEnvironment["ORRINDEL_MASK"] = "1";
    EXPECT_EQ(kelto.run({project, "sh", "-c", script + "; cat /proc/$PPID/maps"}), 0)
        << kelto.err();
    return kelto.out();
}

// A run of plain ASCII names and values maps neither ICU nor OpenSSL nor GLib's I/O library:
// the command reads the libraries of its parent, the running tool.
TEST(RunLibrary, AnAsciiRunLoadsNoUnicodeOrCryptoLibrary) {
    try {
        auto store = KeychainStore::make(KeltoProcess::environment(), {.allowed = true});
        auto projects = store->listProjects();
        if (std::ranges::find(projects, "kelto-lean") == projects.end())
            store->createProject("kelto-lean");
        store->saveSecret(textSecret("kelto-lean", "TOKEN", "plain-value"));
    } catch (const StoreError& error) {
        FAIL() << "seeding the session's keyring failed: " << error.message();
    }
    KeltoProcess kelto;
    ASSERT_EQ(kelto.run({"kelto-lean", "sh", "-c", "cat /proc/$PPID/maps"}), 0) << kelto.err();
    std::string maps = kelto.out();
    EXPECT_THAT(maps, HasSubstr("liborrindel_kelto_run.so"));
    for (const char* library :
         {"libicu", "libcrypto", "libgio", "libgobject", "liborrindel_kelto.so"})
        EXPECT_THAT(maps, Not(HasSubstr(library))) << library;
}

// A value that is not ASCII brings in the Unicode library, whose answers cross from one loaded
// library to another: the value is still masked, and the run ends as the command did.
TEST(RunLibrary, AValueBeyondAsciiIsMaskedThroughTheUnicodeLibrary) {
    const std::string out = maskedRunAndItsLibraries(
        "kelto-unicode", "\u00a0caf\u00e9-s3cr3t-value\u2003", "printf 'token=%s\\n' \"$TOKEN\"");
    EXPECT_THAT(out, Not(HasSubstr("caf\u00e9-s3cr3t-value")));
    EXPECT_THAT(out, HasSubstr("token="));
    EXPECT_THAT(out, HasSubstr("liborrindel_unicode.so"));
}

// A value whose characters beyond ASCII are all inside it, within ASCII white space, is trimmed
// without ICU: its trimmed form is masked and no Unicode library is mapped.
TEST(RunLibrary, AValueWithAccentsInsideIsTrimmedWithoutTheUnicodeLibrary) {
    const std::string out = maskedRunAndItsLibraries("kelto-inside", " \tcaf\u00e9-s3cr3t-value\n",
                                                     "printf '[%s]\\n' 'caf\u00e9-s3cr3t-value'");
    EXPECT_THAT(out, HasSubstr("[<concealed by orrindel: TOKEN>]"));
    EXPECT_THAT(out, HasSubstr("liborrindel_kelto_run.so"));
    for (const char* library : {"libicu", "liborrindel_unicode.so"})
        EXPECT_THAT(out, Not(HasSubstr(library))) << library;
}

// A name that another program wrote, with a hidden character beyond U+FFFF, is left out; the run
// asks the Unicode library whether the character hides and escapes it whole.
TEST(RunLibrary, ALeftOutNameIsEscapedThroughTheUnicodeLibrary) {
    const std::string project = "kelto-hidden-" + std::to_string(::getpid());
    const std::string service = "orrindel-test." + project;
    // The item would make every later backup of the shared test keyring one that can't be
    // restored: it goes with the project when the test ends.
    struct RemoveProject {
        std::string service;
        ~RemoveProject() {
            SecretServiceKeychain keychain(KeychainScope{.synchronizable = false},
                                           runtimeFolder(KeltoProcess::environment()) /
                                               "keyring.lock");
            keychain.remove({service, std::nullopt});
        }
    } removeProject{service};
    if (auto problem = seedKeyring(project, {textSecret(project, "TOKEN", "plain-value")}))
        FAIL() << *problem;
    auto attributes =
        testsupport::foreignAttributes(KeychainScope{}.accessGroup, service, "TAG\U000E0001", {});
    ASSERT_EQ(testsupport::storeForeignItem(attributes, "tag-value"), 0);
    KeltoProcess kelto;
    ASSERT_EQ(kelto.run({project, "sh", "-c", "cat /proc/$PPID/maps"}), 0) << kelto.err();
    EXPECT_EQ(kelto.err(), "kelto: left out 1 secret whose name isn't a valid variable name "
                           "(TAG\\U000e0001); Orrindel shows it.\n");
    EXPECT_THAT(kelto.out(), HasSubstr("liborrindel_unicode.so"));
}

// The run library trims ASCII white space itself; it is what ICU's rule gives for ASCII.
TEST(RunLibrary, AsciiWhiteSpaceIsTabToCarriageReturnAndSpace) {
    for (int c = 1; c < 0x80; ++c) {
        bool space = c == ' ' || (c >= '\t' && c <= '\r');
        std::string text = std::string(1, static_cast<char>(c)) + "x" + static_cast<char>(c);
        EXPECT_EQ(unicode::trimWhitespace(text), space ? "x" : text) << c;
    }
}

} // namespace
