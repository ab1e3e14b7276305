/*
 * Checks which names count as .env files, what EnvFile::read refuses, and the sentence that each
 * refusal gives. A refusal is thrown as an EnvFile::Problem, which carries a kind, a subject and,
 * for a link, the name the user gave. Two of the tests catch it through problemReading and compare
 * either the whole problem or just its kind, over files, links, folders and pipes made in a
 * temporary folder.
 */
#include "core/files/EnvFile.h"
#include "tests/files/TempFolder.h"
#include "tests/support/OrdinaryUser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orrindel;

namespace {

// Returns the problem that reading the file throws. If the read succeeds, it records a failure and
// returns a missing problem, so that the caller still has something to compare. Exceptions of
// other types pass through.
EnvFile::Problem problemReading(const std::filesystem::path& file) {
    try {
        EnvFile::read(file);
    } catch (const EnvFile::Problem& p) {
        return p;
    }
    ADD_FAILURE() << file << " was read";
    return EnvFile::Problem::missing("");
}

} // namespace

TEST(EnvFile, EnvNames) {
    // The accepted shapes are .env, .env.<name> and <name>.env.
    for (const char* name : {".env", ".env.local", ".env.x", "prod.env", "x.env"})
        EXPECT_TRUE(EnvFile::isEnvName(name)) << name;
    // Near misses: a <name> before .env may not begin with a dot, as in .prod.env, and a <name>
    // after it may not be empty, as in ".env.".
    for (const char* name :
         {".envrc", "env", ".prod.env", ".x.env", ".env.", "", ".env/", "env.", "notes.txt"})
        EXPECT_FALSE(EnvFile::isEnvName(name)) << name;
}

TEST(EnvFile, ProblemSentences) {
    using P = EnvFile::Problem;
    EXPECT_EQ(P::missing("/a/.env").message("/a/.env"), "no file at /a/.env");
    // These sentences name the path passed to message, not the subject x.
    EXPECT_EQ(P::notAFile("x").message(".env"), ".env isn't a file");
    EXPECT_EQ(P::tooLarge("x").message(".env"), ".env is larger than 1 MB");
    EXPECT_EQ(P::unreadable("x").message(".env"), ".env can't be read (check its permissions)");
    EXPECT_EQ(P::notText("x").message(".env"), ".env isn't UTF-8 text");
    // Here the sentence names the problem's own subject, and the path passed to message doesn't
    // appear.
    EXPECT_EQ(P::notAnEnvFile("secrets.txt").message("/a/.env"),
              "secrets.txt isn't a .env file (.env, .env.<name> or <name>.env)");
    // With a second name, that of the link, the sentence gives both: the link first and then its
    // target.
    EXPECT_EQ(P::notAnEnvFile("zero", "zero.env").message("/a/zero.env"),
              "zero.env links to zero, which isn't a .env file (.env, .env.<name> or <name>.env)");
}

// A link the user gave is named in the refusal, beside the file it leads to; a file given
// itself, or a link whose target has its own name, is named once.
TEST(EnvFile, ARefusedLinkIsNamedAsTheUserGaveIt) {
    test::TempFolder dir;
    dir.write("secrets.txt", "A=1");
    dir.write("sub/notes.txt", "A=1");
    std::filesystem::create_symlink("secrets.txt", dir / ".env");
    // /dev/zero has no end, so the refusal must come from the target's name and not from its
    // content.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.env");
    std::filesystem::create_symlink(dir / "sub" / "notes.txt", dir / "notes.txt");
    // Here the link is a folder on the way to the file, so the file is named once, as if it had
    // been given directly.
    std::filesystem::create_directory_symlink(dir / "sub", dir / "linked");
    struct Case {
        std::filesystem::path file;
        EnvFile::Problem expected;
    } cases[] = {
        {dir / ".env", EnvFile::Problem::notAnEnvFile("secrets.txt", ".env")},
        {dir / "zero.env", EnvFile::Problem::notAnEnvFile("zero", "zero.env")},
        {dir / "secrets.txt", EnvFile::Problem::notAnEnvFile("secrets.txt")},
        {dir / "notes.txt", EnvFile::Problem::notAnEnvFile("notes.txt")},
        {dir / "linked" / "notes.txt", EnvFile::Problem::notAnEnvFile("notes.txt")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(problemReading(c.file), c.expected) << c.file;
    EXPECT_EQ(problemReading(dir / ".env").message((dir / ".env").string()),
              ".env links to secrets.txt, which isn't a .env file (.env, .env.<name> or "
              "<name>.env)");
}

TEST(EnvFile, ReadsTextUpToTheLimit) {
    test::TempFolder dir;
    // Exactly maxBytes is still read; RefusesBadInput covers one byte more.
    auto file = dir.write(".env", std::string(EnvFile::maxBytes, 'a'));
    EXPECT_EQ(EnvFile::read(file).size(), EnvFile::maxBytes);
    // An empty file is valid and reads as empty text, not as a problem.
    EXPECT_EQ(EnvFile::read(dir.write("empty.env", "")), "");
}

TEST(EnvFile, RefusesBadInput) {
    test::TempFolder dir;
    dir.write("secrets.txt", "A=1");
    std::filesystem::create_symlink("secrets.txt", dir / ".env");
    std::filesystem::create_directory(dir / "folder.env");
    // The pipe has no writer, so a blocking open would hang here instead of giving notAFile.
    ASSERT_EQ(::mkfifo((dir / "pipe.env").c_str(), 0600), 0);
    // One file is far over the limit and the next a single byte over.
    auto big = dir.write("big.env", std::string(2'000'000, 'a'));
    auto over = dir.write("over.env", std::string(EnvFile::maxBytes + 1, 'a'));
    // The explicit length keeps the zero byte in the middle, where a C string would end. The 7
    // counts the six bytes written out and the literal's closing zero.
    auto junk = dir.write("junk.env", std::string("A=\xff\xfe\x00\x80", 7));

    using C = EnvFile::Problem::Case;
    // notes.txt is never created, so its expected kind shows that the name is judged before the
    // file is looked for; missing.env has a good name and so gets as far as missing.
    struct Case {
        std::filesystem::path file;
        C expected;
    } cases[] = {
        {dir / ".env", C::notAnEnvFile},
        {dir / "missing.env", C::missing},
        {dir / "folder.env", C::notAFile},
        {dir / "pipe.env", C::notAFile},
        {big, C::tooLarge},
        {over, C::tooLarge},
        {junk, C::notText},
        {dir / "notes.txt", C::notAnEnvFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(problemReading(c.file).kind(), c.expected) << c.file;
    // The subject is the link's target, although the path given was the link's.
    EXPECT_EQ(problemReading(dir / ".env").subject(), "secrets.txt");
}

TEST(EnvFile, UnreadableFile) {
    // Permission bits don't stop the superuser, so the check has to run as an ordinary user; an
    // empty string means that it held.
    EXPECT_TRUE(test::holdsForAnOrdinaryUser([]() -> std::string {
        test::TempFolder dir;
        auto file = dir.write(".env", "A=1");
        std::filesystem::permissions(file, std::filesystem::perms::none);
        try {
            EnvFile::read(file);
        } catch (const EnvFile::Problem& problem) {
            return problem.kind() == EnvFile::Problem::Case::unreadable
                       ? ""
                       : "an unreadable file gave another problem: " + problem.message(".env");
        }
        return "an unreadable file was read";
    }));
}
