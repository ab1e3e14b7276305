/*
 * Checks what readAll() returns for a large file, an empty one and a descriptor that can't be
 * read, and that fileWriteError() keeps the errno found when it is called, with a path only if one
 * was given.
 */
#include "core/files/FileErrors.h"
#include "tests/files/TempFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orrindel;

namespace {

struct Fd {
    int fd;
    // Runs on early returns from a failed ASSERT too.
    ~Fd() { ::close(fd); }
};

} // namespace

TEST(ReadAll, ReadsFromTheStartWhateverTheDescriptorPosition) {
    test::TempFolder dir;
    std::string content(200'000, 'x');
    // Different first and last bytes show whether the start or the end of the content got lost.
    content[0] = 'a';
    content.back() = 'z';
    auto file = dir.write("big", content);
    Fd f{::open(file.c_str(), O_RDONLY)};
    ASSERT_GE(f.fd, 0);
    ::lseek(f.fd, 0, SEEK_END);
    EXPECT_EQ(toString(readAll(f.fd, file)), content);
}

TEST(ReadAll, EmptyFileGivesNoBytes) {
    test::TempFolder dir;
    auto file = dir.write("empty", "");
    Fd f{::open(file.c_str(), O_RDONLY)};
    EXPECT_TRUE(readAll(f.fd).empty());
}

TEST(ReadAll, FailureCarriesErrnoAndPath) {
    test::TempFolder dir;
    // A folder can be opened but not read, which gives a dependable EISDIR. The error must carry
    // the path passed to readAll(), not the one opened.
    Fd f{::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)};
    try {
        readAll(f.fd, dir / "folder");
        FAIL() << "reading a folder succeeded";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.code(), 512);
        EXPECT_EQ(e.errorNumber(), EISDIR);
        EXPECT_EQ(e.path(), dir / "folder");
    }
}

TEST(FileWriteError, CarriesTheErrnoOfTheFailedCallAndThePathOnlyWhenGiven) {
    errno = ENOSPC;
    auto withPath = fileWriteError(std::filesystem::path("/x/.zshrc"));
    EXPECT_EQ(withPath.errorNumber(), ENOSPC);
    EXPECT_EQ(withPath.path(), std::filesystem::path("/x/.zshrc"));
    EXPECT_NE(withPath.description().find(".zshrc"), std::string::npos);

    try {
        throw withPath;
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), withPath.description());
    }

    errno = EACCES;
    auto withoutPath = fileWriteError();
    EXPECT_EQ(withoutPath.errorNumber(), EACCES);
    EXPECT_FALSE(withoutPath.path());
}
