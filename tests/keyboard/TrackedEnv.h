#pragma once

// A .env file that git already tracks, for the Export sheet's warning about it.

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace orrindel::testing {

inline bool git(const std::filesystem::path& folder, const QStringList& arguments) {
    return QProcess::execute(
               QStringLiteral("git"),
               QStringList{QStringLiteral("-C"), QString::fromStdString(folder.string())} +
                   arguments) == 0;
}

// A repository at `folder` that tracks the .env in it.
inline void trackEnvIn(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ".env") << "OLD=1\n";
    ASSERT_TRUE(git(folder, {QStringLiteral("init"), QStringLiteral("-q")}));
    ASSERT_TRUE(git(folder, {QStringLiteral("add"), QStringLiteral(".env")}));
}

// `base` and `count` folders below it of the longest name the rules allow; -1: as many as a path
// to a .env in the last one can hold.
inline std::filesystem::path throughLongFolders(std::filesystem::path base, int count) {
    if (count < 0)
        count = static_cast<int>((PATH_MAX - 1 - base.string().size() - 16) / (NAME_MAX + 1));
    for (int i = 0; i < count; ++i)
        base /= std::string(NAME_MAX - 1, 'w') + char('a' + i % 26);
    return base;
}

} // namespace orrindel::testing
