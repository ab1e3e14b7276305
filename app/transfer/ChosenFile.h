#pragma once

#include <filesystem>
#include <string>

namespace orrindel::ChosenFile {

// The text of a file the user picked in a panel. Unlike a linked .env file any name will do, but
// the same care applies: only a regular file is opened, never waiting on a pipe or a device, and
// never more than the .env reader's limit is read, so a wrong pick can't hang the application or
// exhaust its memory. Throws EnvFile::Problem (missing, unreadable, notAFile, tooLarge,
// notText).
std::string read(const std::filesystem::path& file);

} // namespace orrindel::ChosenFile
