#pragma once

#include "core/files/DescribedError.h"
#include "core/files/FileHistoryEntry.h"
#include "core/store/Bytes.h"
#include "core/store/Date.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// The record of every change Orrindel makes to a user's file: one private folder per entry
// holding "entry.json" and the copies "before" and "written". Copies of this value refer to
// the same folders.
struct FileHistory {
    struct UnsafeLocation : DescribedError {
        explicit UnsafeLocation(std::string path);
        std::string path;
    };
    struct UnsafeEntry : DescribedError {
        explicit UnsafeEntry(std::string id);
        std::string id;
    };

    using Writer = std::function<void(const std::filesystem::path&, const Bytes&)>;
    using UuidSource = std::function<std::string()>;

    std::filesystem::path root;
    // The highest folder that must be private and owned by the user.
    std::filesystem::path guardTop;
    Writer writeFile = writeNewFile;
    Clock clock = Date::now;
    UuidSource newUuid = randomUuid;

    // "$XDG_DATA_HOME/Orrindel/File History"; `dataHome` is $XDG_DATA_HOME when set and
    // absolute, else home/.local/share.
    static FileHistory inDataHome(const std::filesystem::path& dataHome);
    static FileHistory atHome(const std::filesystem::path& home,
                              const std::optional<std::string>& xdgDataHome);
    // A store whose guarded top is its root.
    static FileHistory atRoot(const std::filesystem::path& root);

    FileHistoryEntry record(const std::string& path, const std::string& action,
                            const std::optional<Bytes>& before, const std::optional<Bytes>& written,
                            const std::optional<FileHistoryEntry::Markers>& markers,
                            const std::optional<std::string>& importedFrom, Date date) const;
    void discard(const std::string& id) const;
    // Newest first; unreadable entries are left out.
    std::vector<FileHistoryEntry> entries() const;

    std::filesystem::path beforeURL(const FileHistoryEntry& entry) const;
    std::filesystem::path writtenURL(const FileHistoryEntry& entry) const;
    std::optional<Bytes> beforeCopy(const FileHistoryEntry& entry) const;
    std::optional<Bytes> writtenCopy(const FileHistoryEntry& entry) const;

    void prepareRoot() const;
    void checkPrivateFolders() const;
    static void makePrivateFolder(const std::filesystem::path& folder);
    static std::string sha256Hex(const Bytes& bytes);
    static void writeNewFile(const std::filesystem::path& file, const Bytes& bytes);
    static void syncFolder(const std::filesystem::path& folder);
    static std::string randomUuid();
};

} // namespace orrindel
