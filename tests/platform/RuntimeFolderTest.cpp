#include "core/platform/PrivateFolder.h"
#include "tests/support/OrdinaryUser.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orrindel {
namespace {

namespace fs = std::filesystem;

struct Folders {
    fs::path base;
    Folders() {
        std::string pattern = (fs::temp_directory_path() / "runtime-folder-XXXXXX").string();
        base = ::mkdtemp(pattern.data());
        fs::create_directory(base / "run");
        fs::create_directory(base / "tmp");
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
};

// Variables that are passed over: the folder taken instead and the notice that says so.
struct PassedOverCase {
    std::map<std::string, std::string> environment;
    std::string expected;
    std::string notice;
};

// A line for each folder or notice that isn't the expected one; "" when all are.
std::string mismatches(const std::vector<PassedOverCase>& cases) {
    std::string found;
    for (const auto& c : cases) {
        auto folder = runtimeFolder(c.environment);
        if (folder != c.expected)
            found += "folder " + folder.string() + " instead of " + c.expected + "\n";
        auto notice = runtimeFolderNotice(c.environment);
        if (notice != c.notice)
            found +=
                "notice \"" + notice.value_or("(none)") + "\" instead of \"" + c.notice + "\"\n";
    }
    return found;
}

TEST(RuntimeFolder, OnlyAbsoluteFoldersAreUsed) {
    Folders f;
    const std::string run = (f.base / "run").string(), tmp = (f.base / "tmp").string();
    const std::string own = "orrindel-" + std::to_string(::getuid());
    struct Case {
        std::map<std::string, std::string> environment;
        std::string expected;
    } cases[] = {
        {{{"XDG_RUNTIME_DIR", run}, {"TMPDIR", tmp}}, run + "/orrindel"},
        {{{"TMPDIR", tmp}}, tmp + "/" + own},
        {{}, "/tmp/" + own},
    };
    for (const auto& c : cases) {
        auto folder = runtimeFolder(c.environment);
        EXPECT_EQ(folder, c.expected) << ::testing::PrintToString(c.environment);
        EXPECT_TRUE(folder.is_absolute());
        EXPECT_EQ(runtimeFolderNotice(c.environment), std::nullopt);
    }
}

// A variable that names no folder is passed over, so that the tool and the application never
// make its missing parents, and so is one that is empty or relative, which would put the files
// wherever the tool starts; the notice says which and why, and where the folder is instead. Both
// take the same folder, so the tool still finds the application's socket.
TEST(RuntimeFolder, VariablesThatNameNoFolderArePassedOverWithANotice) {
    Folders f;
    const std::string tmp = (f.base / "tmp").string();
    const std::string missing = (f.base / "missing" / "rt").string();
    const std::string file = (f.base / "file").string();
    { std::ofstream(f.base / "file") << "x"; }
    const std::string own = "orrindel-" + std::to_string(::getuid());
    const std::vector<PassedOverCase> cases = {
        {{{"XDG_RUNTIME_DIR", missing}, {"TMPDIR", tmp}},
         tmp + "/" + own,
         "XDG_RUNTIME_DIR (" + missing + ") isn't a folder; using " + tmp + "/" + own +
             " instead."},
        {{{"XDG_RUNTIME_DIR", file}},
         "/tmp/" + own,
         "XDG_RUNTIME_DIR (" + file + ") isn't a folder; using /tmp/" + own + " instead."},
        {{{"XDG_RUNTIME_DIR", missing}, {"TMPDIR", missing}},
         "/tmp/" + own,
         "XDG_RUNTIME_DIR (" + missing + ") and TMPDIR (" + missing +
             ") aren't folders; using /tmp/" + own + " instead."},
        {{{"TMPDIR", missing}},
         "/tmp/" + own,
         "TMPDIR (" + missing + ") isn't a folder; using /tmp/" + own + " instead."},
        {{{"XDG_RUNTIME_DIR", "run"}, {"TMPDIR", tmp}},
         tmp + "/" + own,
         "XDG_RUNTIME_DIR (run) isn't an absolute path; using " + tmp + "/" + own + " instead."},
        {{{"XDG_RUNTIME_DIR", "./run"}, {"TMPDIR", "tmp"}},
         "/tmp/" + own,
         "XDG_RUNTIME_DIR (./run) and TMPDIR (tmp) aren't absolute paths; using /tmp/" + own +
             " instead."},
        {{{"TMPDIR", "../elsewhere"}},
         "/tmp/" + own,
         "TMPDIR (../elsewhere) isn't an absolute path; using /tmp/" + own + " instead."},
        {{{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", tmp}},
         tmp + "/" + own,
         "XDG_RUNTIME_DIR is empty; using " + tmp + "/" + own + " instead."},
        {{{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", ""}},
         "/tmp/" + own,
         "XDG_RUNTIME_DIR and TMPDIR are empty; using /tmp/" + own + " instead."},
        {{{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", missing}},
         "/tmp/" + own,
         "XDG_RUNTIME_DIR is empty and TMPDIR (" + missing + ") isn't a folder; using /tmp/" + own +
             " instead."},
    };
    EXPECT_EQ(mismatches(cases), "");
    EXPECT_FALSE(fs::exists(f.base / "missing"));
}

// A folder this user can't write to would stop every run and the application's start: it is
// passed over like one that doesn't exist. Root may write anywhere, so an ordinary user checks.
TEST(RuntimeFolder, FoldersThatCannotBeWrittenArePassedOverWithANotice) {
    EXPECT_TRUE(test::holdsForAnOrdinaryUser([]() -> std::string {
        Folders f;
        const std::string tmp = (f.base / "tmp").string();
        const std::string locked = (f.base / "run").string();
        const std::string missing = (f.base / "missing").string();
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        const std::string own = "orrindel-" + std::to_string(::getuid());
        const std::vector<PassedOverCase> cases = {
            {{{"XDG_RUNTIME_DIR", locked}, {"TMPDIR", tmp}},
             tmp + "/" + own,
             "XDG_RUNTIME_DIR (" + locked + ") isn't writable; using " + tmp + "/" + own +
                 " instead."},
            {{{"XDG_RUNTIME_DIR", locked}, {"TMPDIR", locked}},
             "/tmp/" + own,
             "XDG_RUNTIME_DIR (" + locked + ") and TMPDIR (" + locked +
                 ") aren't writable; using /tmp/" + own + " instead."},
            {{{"XDG_RUNTIME_DIR", missing}, {"TMPDIR", locked}},
             "/tmp/" + own,
             "XDG_RUNTIME_DIR (" + missing + ") isn't a folder and TMPDIR (" + locked +
                 ") isn't writable; using /tmp/" + own + " instead."},
        };
        return mismatches(cases);
    }));
}

} // namespace
} // namespace orrindel
