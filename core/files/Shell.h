#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orrindel {

// The shells whose start-up files and completion scripts Orrindel knows.
enum class Shell { zsh, bash, fish };

inline constexpr std::array<Shell, 3> allShells{Shell::zsh, Shell::bash, Shell::fish};

inline std::string_view shellName(Shell shell) {
    switch (shell) {
    case Shell::zsh:
        return "zsh";
    case Shell::bash:
        return "bash";
    case Shell::fish:
        return "fish";
    }
    return {};
}

// Exactly "zsh", "bash" or "fish"; any other name gives nothing.
inline std::optional<Shell> shellNamed(std::string_view name) {
    for (Shell shell : allShells) {
        if (shellName(shell) == name)
            return shell;
    }
    return std::nullopt;
}

} // namespace orrindel
