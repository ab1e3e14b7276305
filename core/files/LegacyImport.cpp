/*
 * Copies side files found next to the given files into File History. A set of side paths, filled
 * first from the history's entries and then with each side file met, keeps one from being handled
 * twice. Each copy is recorded, read back and compared; only a match counts as imported, and every
 * other outcome for a side file that exists is listed with its reason.
 */
#include "core/files/LegacyImport.h"

#include "core/files/FileUndo.h"
#include "core/files/ResolvedPath.h"

#include <set>
#include <sys/stat.h>

namespace orrindel::FileUndo {

namespace fs = std::filesystem;

namespace {

struct SideFile {
    const char* suffix;
    const char* action;
};

// Each row pairs a suffix added to the full file name with the action text its history entry gets.
constexpr SideFile kSideFiles[] = {
    {".orrindel-bak", "Original, before Orrindel"},
    {".orrindel-writing", "Original, before an interrupted Orrindel write"},
};

// The folder with its links resolved and the last component as it is, so a side copy that is
// itself a link is seen as one.
fs::path normalised(const fs::path& path) {
    return resolvingSymlinks(path.parent_path()) / path.filename();
}

} // namespace

LegacyImport LegacyImport::run(const std::vector<fs::path>& files, const FileHistory& history) {
    LegacyImport result;
    std::set<std::string> importedKeys;
    // Paths are normalised the same way here as for the candidates below, otherwise an earlier
    // import would not be recognised.
    for (const auto& entry : history.entries()) {
        if (entry.importedFrom)
            importedKeys.insert(normalised(*entry.importedFrom).string());
    }
    for (const auto& file : files) {
        // A side copy may lie next to a link or next to the file it points to. For a file that
        // isn't a link both candidates name the same side path, and the set skips the second.
        for (const fs::path& candidate : {file, resolvingSymlinks(file)}) {
            for (const SideFile& row : kSideFiles) {
                const fs::path side = normalised(fs::path(candidate.string() + row.suffix));
                if (importedKeys.count(side.string()))
                    continue;
                // lstat doesn't follow a link, so a side copy that is a link fails the regular
                // file test below instead of being read through.
                struct stat st {};
                if (::lstat(side.c_str(), &st) != 0)
                    continue;
                // Added before the checks that can fail, so a side copy that can't be imported is
                // reported once per run, not once per candidate.
                importedKeys.insert(side.string());
                if (!S_ISREG(st.st_mode)) {
                    result.skipped.push_back({side, "it isn't a regular file"});
                    continue;
                }
                const auto bytes = readRegularFile(side);
                if (!bytes) {
                    result.skipped.push_back({side, "Orrindel couldn't read it"});
                    continue;
                }
                // Cutting the suffix off gives the file the copy belongs to:
                // /home/u/.env.orrindel-bak is recorded for /home/u/.env.
                const std::string& sideText = side.string();
                const std::string owner =
                    sideText.substr(0, sideText.size() - std::string(row.suffix).size());
                FileHistoryEntry entry;
                try {
                    entry = history.record(owner, row.action, *bytes, std::nullopt, std::nullopt,
                                           sideText, history.clock());
                } catch (const std::exception& error) {
                    result.skipped.push_back(
                        {side, std::string("File History couldn't save it: ") + error.what()});
                    continue;
                }
                // The bytes are read back from the history and compared, in addition to the hash,
                // so a copy that was cut short or altered on the way isn't reported as imported.
                const auto saved = readRegularFile(history.beforeURL(entry));
                const bool verified = entry.beforeSHA256 &&
                                      FileHistory::sha256Hex(*bytes) == *entry.beforeSHA256 &&
                                      isEntryId(entry.id) && saved && *saved == *bytes;
                if (!verified) {
                    // The entry must not stay, since its importedFrom would make the next run skip
                    // this side copy.
                    try {
                        history.discard(entry.id);
                    } catch (const std::exception&) {
                        // The next launch looks at this side copy again either way.
                    }
                    result.skipped.push_back(
                        {side, "the copy saved in File History didn't match it, so Orrindel "
                               "will try again next time"});
                    continue;
                }
                result.imported.push_back(side);
            }
        }
    }
    return result;
}

} // namespace orrindel::FileUndo
