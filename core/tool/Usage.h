#pragma once

#include <string_view>

namespace orrindel {

// The text shown by `kelto help` and after every argument error.
inline constexpr std::string_view keltoUsage =
    "usage: kelto <project> [--require NAME,...] [--no-mask] [--] <command> [args...]\n"
    "       kelto list [--json]\n"
    "       kelto list <project> [--json]\n"
    "       kelto completion <zsh|bash|fish>\n"
    "       kelto import [project] [file]\n"
    "       kelto export [project] [file] [--example [--replace]]\n"
    "\n"
    "Runs <command> with the project's secrets (plus \"shared\") as environment variables.\n"
    "import opens a .env (default: ./.env) in Orrindel's Import preview for the project "
    "(default:\n"
    "this folder's name); nothing is saved until you click Import there.\n"
    "export opens Orrindel to write the project's keys to a .env (default: ./.env); you "
    "approve it\n"
    "there. --example writes a .env.example with names only, right away. Most tools don't "
    "need a\n"
    ".env: run them with kelto <project> <command>. A .env is for tools that only read a file\n"
    "(docker compose env_file), apps started from a GUI, or pasting into a dashboard.\n"
    "Secrets are managed in the Orrindel app. When an AI agent runs kelto (or ORRINDEL_MASK=1\n"
    "is set), secret values in the command's output are masked; --no-mask turns that off.\n"
    "Masking is no boundary: binary output (a NUL byte, not UTF-8) passes unmasked from there.\n";

} // namespace orrindel
