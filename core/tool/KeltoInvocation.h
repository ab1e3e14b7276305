/*
 * Defines one plain struct for each kind of command line and joins them in a variant, which
 * KeltoParser::parse returns and Kelto::perform takes. The structs hold words only: no path is
 * resolved and no project looked up yet. Equality covers all fields, so whole parse results can be
 * compared.
 */
#pragma once

#include "core/files/Shell.h"

#include <string>
#include <variant>
#include <vector>

namespace orrindel {

// What one command line asks the tool to do.
namespace invocation {

struct ListProjects {
    bool json = false;
    friend bool operator==(const ListProjects&, const ListProjects&) = default;
};

struct ListVariables {
    std::string project;
    bool json = false;
    friend bool operator==(const ListVariables&, const ListVariables&) = default;
};

struct Completion {
    Shell shell = Shell::zsh;
    friend bool operator==(const Completion&, const Completion&) = default;
};

struct Run {
    std::string project;
    // Names from every --require in the order given, trimmed and without empty ones; duplicates
    // stay.
    std::vector<std::string> require;
    bool noMask = false;
    std::vector<std::string> command; // never empty
    friend bool operator==(const Run&, const Run&) = default;
};

struct ImportEnv {
    // Still undivided, because whether a lone word is a project or a file depends on the disk.
    std::vector<std::string> arguments; // at most two
    friend bool operator==(const ImportEnv&, const ImportEnv&) = default;
};

struct ExportEnv {
    std::vector<std::string> arguments; // at most two
    bool example = false;
    // The parser sets it only together with `example`.
    bool replace = false;
    friend bool operator==(const ExportEnv&, const ExportEnv&) = default;
};

struct Help {
    friend bool operator==(const Help&, const Help&) = default;
};

} // namespace invocation

using KeltoInvocation =
    std::variant<invocation::ListProjects, invocation::ListVariables, invocation::Completion,
                 invocation::Run, invocation::ImportEnv, invocation::ExportEnv, invocation::Help>;

} // namespace orrindel
