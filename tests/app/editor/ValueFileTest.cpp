// Reading a chosen file as a secret's value: the size limit, and files that are not regular.

#include "app/editor/ValueFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace orrindel {
namespace {

// The bytes are `x` except the first, which is zero, so a test can tell that a value isn't cut at
// a terminator. The stream closes as the function returns, so the caller can read the file at
// once.
std::filesystem::path writeFile(const QTemporaryDir& dir, const std::string& name,
                                std::size_t size) {
    const auto path = std::filesystem::path(dir.path().toStdString()) / name;
    std::ofstream out(path, std::ios::binary);
    std::string data(size, 'x');
    if (!data.empty())
        data[0] = '\0';
    out << data;
    return path;
}

// The limit is inclusive: 512'000 bytes load and 512'001 give `tooLarge`.
TEST(ValueFile, ReadsUpToTheLimitAndRefusesOneByteMore) {
    QTemporaryDir dir;
    const auto exact = ValueFile::read(writeFile(dir, "exact.bin", 512'000));
    EXPECT_EQ(exact.outcome, ValueFile::Outcome::loaded);
    EXPECT_EQ(exact.data.size(), 512'000u);
    EXPECT_EQ(exact.data[0], 0);
    EXPECT_EQ(exact.filename, "exact.bin");

    EXPECT_EQ(ValueFile::read(writeFile(dir, "over.bin", 512'001)).outcome,
              ValueFile::Outcome::tooLarge);
    // An empty file is a value of zero bytes, not a failure.
    const auto empty = ValueFile::read(writeFile(dir, "empty", 0));
    EXPECT_EQ(empty.outcome, ValueFile::Outcome::loaded);
    EXPECT_TRUE(empty.data.empty());
}

TEST(ValueFile, RefusesPipesDevicesAndFoldersWithoutBlocking) {
    QTemporaryDir dir;
    const auto fifo = std::filesystem::path(dir.path().toStdString()) / "fifo";
    // Has to succeed before the loop: without the pipe, its path would fail as a missing file,
    // with another message.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes to the pipe: a blocking open would never return.
    for (const auto& path : {fifo, std::filesystem::path("/dev/zero"),
                             std::filesystem::path(dir.path().toStdString())}) {
        const auto read = ValueFile::read(path);
        EXPECT_EQ(read.outcome, ValueFile::Outcome::failed) << path;
        EXPECT_EQ(read.failure, "Only regular files can be stored.") << path;
    }
}

TEST(ValueFile, AMissingFileSaysWhy) {
    const auto read = ValueFile::read("/nonexistent/secret.json");
    EXPECT_EQ(read.outcome, ValueFile::Outcome::failed);
    // The name is filled in on failure too, so a message can say which file was meant.
    EXPECT_EQ(read.filename, "secret.json");
    EXPECT_EQ(read.failure, "No such file or directory.");
}

} // namespace
} // namespace orrindel
