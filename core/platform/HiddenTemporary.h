#pragma once

#include "core/platform/UniqueFd.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// Hidden temporaries beside the file they become: ".<name>.<UUID>.partial", the UUID in upper
// case. A writer holds an exclusive lock (flock) on its temporary for as long as it may still
// give it a name, so a temporary that nobody holds locked was left by a writer that died, and
// the next writer in the folder removes it.
//
// A finished file that is about to trade places with the file it replaces first takes a swap
// name, ".<name>.<UUID>.swap": after the trade that name holds the replaced file, so an abandoned
// one may be the user's previous file and is never simply removed.
//
// Temporary folders do the same for files that must stay out of version control: the temporary
// keeps the file's own name inside a folder "<name>.<UUID>.orrindel-partial" (or "-swap") beside
// it, so the patterns people write for the file (".env", ".env*", "*.env", ".env.*") cover a
// temporary, or a replaced file, that a killed writer left there too. Before anything else goes
// in, the folder gets a .gitignore of its own that ignores everything in it, so git shows none of
// it under an anchored pattern ("/.env") or no ignore file at all. The writer holds the folder
// locked instead of the file.
namespace orrindel::hiddentemporary {

enum class Kind { partial, swap };

std::string nameFor(std::string_view name, std::string_view uuid, Kind kind = Kind::partial);

// The name a hidden file stands for, when the file name has exactly the shape of that kind.
std::optional<std::string_view> nameOf(std::string_view fileName, Kind kind = Kind::partial);

// Creates a new temporary for `name` in the folder (mode 0600, the UUID from `newUuid`) and
// locks it before anything is written to it. Returns the descriptor and sets `created` to the
// temporary's name; an invalid descriptor with errno set when it can't.
UniqueFd createLocked(int folderFd, std::string_view name, std::string& created,
                      const std::function<std::string()>& newUuid);

// Calls `handle` with the file name of every hidden file of the kind in the folder whose name
// `belongs` accepts, that is a regular file owned by the effective user and that no process holds
// locked. The file stays locked, and at that name, while `handle` runs; what `handle` throws
// passes through. Files that can't be looked at are passed over.
void forEachAbandoned(int folderFd, Kind kind,
                      const std::function<bool(std::string_view name)>& belongs,
                      const std::function<void(const std::string& fileName)>& handle);

// Writes all of the text and flushes the file to disk; false with errno set when it can't.
bool writeAndFlush(int fd, std::string_view text);

// Gives a file opened with O_TMPFILE the name in the folder, never in place of another file; 0,
// or -1 with errno set.
int linkUnnamed(int fd, int folderFd, const std::string& name);

// Whether the two describe one file.
bool sameFile(const struct stat& a, const struct stat& b);

// Whether the name in the folder is, without following a link, the file open at fd.
bool stillNamed(int folderFd, const std::string& name, int fd);

// Removes every abandoned temporary (Kind::partial) whose name `belongs` accepts. Failures are
// passed over.
void removeAbandoned(int folderFd, const std::function<bool(std::string_view name)>& belongs);

std::string folderNameFor(std::string_view name, std::string_view uuid, Kind kind);

// The name a temporary folder's file stands for, when the folder name has exactly that shape.
std::optional<std::string_view> folderNameOf(std::string_view folderName, Kind kind);

// A temporary folder (mode 0700) beside the file `name`, holding its .gitignore, locked for as long
// as it lives; it is removed when it goes away, unless something besides the .gitignore is still
// in it.
class TemporaryFolder {
  public:
    TemporaryFolder() = default;
    // Creates and locks a new one in the parent folder, the UUID from `newUuid`, and writes its
    // .gitignore; an empty one, with errno set, when it can't.
    static TemporaryFolder create(int parentFd, std::string_view name, Kind kind,
                                  const std::function<std::string()>& newUuid);
    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    ~TemporaryFolder() { removeIfEmpty(); }

    explicit operator bool() const { return static_cast<bool>(fd_); }
    int fd() const { return fd_.get(); }
    // The folder's name in its parent.
    const std::string& name() const { return name_; }

  private:
    void removeIfEmpty();

    int parentFd_ = -1;
    std::string name_;
    UniqueFd fd_;
};

// Calls `handle` with the name and descriptor of every temporary folder of the kind in the parent
// whose name `belongs` accepts, that is a folder owned by the effective user and that no process
// holds locked; it stays locked while `handle` runs, and is removed afterwards, with its
// .gitignore, when nothing else is left in it. What `handle` throws passes through. Folders that
// can't be looked at are passed over.
void forEachAbandonedFolder(
    int parentFd, Kind kind, const std::function<bool(std::string_view name)>& belongs,
    const std::function<void(const std::string& folderName, int fd)>& handle);

} // namespace orrindel::hiddentemporary
