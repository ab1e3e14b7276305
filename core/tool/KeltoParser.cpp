/*
 * Turns the words of a command line into one KeltoInvocation, or throws a KeltoError with status 2
 * that asks for the usage text. The first word decides: help, list, import, export and completion
 * are commands, and any other word is taken as a project whose command parseRun reads. A project
 * named like one of these commands therefore can't be run. Neither the disk nor the keyring is
 * consulted, so an unknown project passes here.
 */
#include "core/tool/KeltoParser.h"

#include "core/platform/Utf8.h"
#include "core/tool/KeltoError.h"

#include <algorithm>
#include <string_view>

namespace orrindel::KeltoParser {
namespace {

KeltoError usageError(std::string message) {
    return KeltoError(std::move(message), 2, true);
}

// Tab and the Unicode space separators (category Zs); line breaks are kept.
bool isSpaceSeparator(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Scans forward only, decoding one character at a time, and remembers where the last character
// that isn't a space ended. For " A B " begin is 1 and contentEnd is 4, which gives "A B"; text of
// spaces alone gives an empty string. Both loops need utf8ScalarAt to return a length of at least
// 1 to finish.
std::string trimSpaces(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        auto [c, length] = utf8ScalarAt(s, begin);
        if (!isSpaceSeparator(c))
            break;
        begin += length;
    }
    std::size_t end = begin;
    std::size_t contentEnd = begin;
    while (end < s.size()) {
        auto [c, length] = utf8ScalarAt(s, end);
        end += length;
        if (!isSpaceSeparator(c))
            contentEnd = end;
    }
    return std::string(s.substr(begin, contentEnd - begin));
}

std::vector<std::string> requireNames(std::string_view value) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // `<=` allows a last pass at the very end, where substr gives an empty piece. "A," yields "A"
    // and an empty piece that is skipped; start then passes the size and the loop stops.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos)
            comma = value.size();
        std::string piece = trimSpaces(value.substr(start, comma - start));
        if (!piece.empty())
            names.push_back(std::move(piece));
        start = comma + 1;
    }
    // A value such as "," would otherwise require nothing without a word to the user.
    if (names.empty())
        throw usageError("--require needs a list of names");
    return names;
}

// Flags are removed wherever they stand, so `list web --json` and `list --json web` mean the same.
// Words not in `flags` stay and count as positional, even with leading dashes.
std::vector<std::string> without(const std::vector<std::string>& words,
                                 std::initializer_list<std::string_view> flags) {
    std::vector<std::string> rest;
    for (const auto& word : words) {
        if (std::find(flags.begin(), flags.end(), word) == flags.end())
            rest.push_back(word);
    }
    return rest;
}

bool contains(const std::vector<std::string>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Needs at least one word, which parse ensures. Options are read only up to the first word that
// isn't one, so the command keeps its own: `web --no-mask npm --require x` sets noMask and runs
// `npm --require x`.
KeltoInvocation parseRun(const std::vector<std::string>& words) {
    invocation::Run run{.project = words[0]};
    std::size_t i = 1;
    while (i < words.size()) {
        const std::string& word = words[i];
        if (word == "--no-mask") {
            run.noMask = true;
            ++i;
        } else if (word == "--require") {
            if (i + 1 >= words.size())
                throw usageError("--require needs a list of names");
            // Names are appended, so several --require options add up.
            for (auto& name : requireNames(words[i + 1]))
                run.require.push_back(std::move(name));
            i += 2;
        } else if (word.starts_with("--require=")) {
            // 10 is the length of "--require=".
            for (auto& name : requireNames(std::string_view(word).substr(10)))
                run.require.push_back(std::move(name));
            ++i;
        } else if (word == "--") {
            // Only this first "--" is dropped. It lets a command begin with a word that would be
            // read as an option here; a later "--" belongs to the command.
            ++i;
            break;
        } else {
            break;
        }
    }
    // Upholds the rule that Run::command is never empty; `web --` ends here too.
    if (i >= words.size())
        throw usageError("no command given for " + run.project);
    run.command.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
    return run;
}

} // namespace

KeltoInvocation parse(const std::vector<std::string>& words) {
    if (words.empty())
        throw usageError("no project given");
    const std::string& first = words[0];
    std::vector<std::string> rest(words.begin() + 1, words.end());
    // Words after a help word are ignored.
    if (first == "--help" || first == "-h" || first == "help")
        return invocation::Help{};
    if (first == "list") {
        bool json = contains(rest, "--json");
        auto positional = without(rest, {"--json"});
        if (positional.empty())
            return invocation::ListProjects{json};
        if (positional.size() == 1)
            return invocation::ListVariables{positional[0], json};
        throw usageError("list takes at most one project");
    }
    if (first == "import") {
        if (rest.size() > 2)
            throw usageError("import takes at most a project and a file");
        // Import has no flags, so a word with leading dashes counts towards the two.
        return invocation::ImportEnv{rest};
    }
    if (first == "export") {
        bool example = contains(rest, "--example");
        bool replace = contains(rest, "--replace");
        auto positional = without(rest, {"--example", "--replace"});
        if (replace && !example)
            throw usageError("--replace only goes with --example");
        if (positional.size() > 2)
            throw usageError("export takes at most a project and a file. A project named export "
                             "can't run commands through kelto; rename it to use it with kelto.");
        return invocation::ExportEnv{positional, example, replace};
    }
    if (first == "completion") {
        if (rest.size() == 1) {
            // An unknown shell name falls through to the same error as a wrong number of words.
            if (auto shell = shellNamed(rest[0]))
                return invocation::Completion{*shell};
        }
        throw usageError("completion takes zsh, bash or fish");
    }
    return parseRun(words);
}

} // namespace orrindel::KeltoParser
