#pragma once

#include "core/files/Shell.h"

#include <filesystem>

namespace orrindel::ShellCompletion {

// The start-up file inside `home` that carries the Tab-completion line: ".zshrc" for zsh,
// ".bashrc" for bash (terminals start non-login bash, which reads only that file) and
// ".config/fish/completions/kelto.fish" for fish. Changes nothing and never fails.
std::filesystem::path rcFile(Shell shell, const std::filesystem::path& home);

} // namespace orrindel::ShellCompletion
