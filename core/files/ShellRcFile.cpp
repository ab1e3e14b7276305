/*
 * Maps each shell to its completion file by joining path parts, without looking at the disk.
 */
#include "core/files/ShellRcFile.h"

namespace orrindel::ShellCompletion {

std::filesystem::path rcFile(Shell shell, const std::filesystem::path& home) {
    switch (shell) {
    case Shell::zsh:
        return home / ".zshrc";
    case Shell::bash:
        return home / ".bashrc";
    case Shell::fish:
        return home / ".config" / "fish" / "completions" / "kelto.fish";
    }
    // Reached only by a value outside the three shells.
    return home;
}

} // namespace orrindel::ShellCompletion
