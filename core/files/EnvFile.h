#pragma once

#include "core/platform/UniqueFd.h"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace orrindel::EnvFile {

// Largest .env file that is read.
inline constexpr std::size_t maxBytes = 1'000'000;

// ".env", ".env.<something>", or "<something>.env" that is not hidden.
bool isEnvName(std::string_view name);

// Why a .env file can't be read.
class Problem : public std::exception {
  public:
    enum class Case { missing, notAFile, tooLarge, unreadable, notText, notAnEnvFile };

    static Problem missing(std::string path) { return {Case::missing, std::move(path)}; }
    static Problem notAFile(std::string path) { return {Case::notAFile, std::move(path)}; }
    static Problem tooLarge(std::string path) { return {Case::tooLarge, std::move(path)}; }
    static Problem unreadable(std::string path) { return {Case::unreadable, std::move(path)}; }
    static Problem notText(std::string path) { return {Case::notText, std::move(path)}; }
    // Carries the offending file name rather than a path and, when the user gave a link to it,
    // the link's name.
    static Problem notAnEnvFile(std::string name, std::string link = {}) {
        return {Case::notAnEnvFile, std::move(name), std::move(link)};
    }

    Case kind() const { return case_; }
    // The path the problem was found at (the file name for notAnEnvFile).
    const std::string& subject() const { return subject_; }
    // The name of the link the user gave, for notAnEnvFile; empty when the file was given itself.
    const std::string& link() const { return link_; }
    // The sentence for the user, naming the file by the path to show.
    std::string message(std::string_view displayPath) const;
    const char* what() const noexcept override { return text_.c_str(); }

    friend bool operator==(const Problem& a, const Problem& b) {
        return a.case_ == b.case_ && a.subject_ == b.subject_ && a.link_ == b.link_;
    }

  private:
    Problem(Case c, std::string subject, std::string link = {})
        : case_(c), subject_(std::move(subject)), link_(std::move(link)), text_(message(subject_)) {
    }

    Case case_;
    std::string subject_;
    std::string link_;
    std::string text_;
};

// Opens a .env file for reading: links in the path resolved, the final name held to the .env name
// rule (a refusal names the link the user gave as well as the file it leads to), never following
// a final link, never blocking on a pipe, only regular files of at most
// maxBytes. Throws Problem.
UniqueFd open(const std::filesystem::path& file);

// The text of a .env file, read through open() and never more than maxBytes + 1 bytes of it.
// An empty file, or a read that fails once the file is open, gives the empty text. Throws Problem.
std::string read(const std::filesystem::path& file);

} // namespace orrindel::EnvFile
