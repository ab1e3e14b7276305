#pragma once

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel::base64 {

using Bytes = std::vector<std::uint8_t>;

enum class Alphabet { standard, url };

// "=" padding and no line breaks; the standard alphabet ends in "+/", the URL one in "-_".
std::string encode(const Bytes& bytes, Alphabet alphabet = Alphabet::standard);
std::string encode(std::string_view bytes, Alphabet alphabet = Alphabet::standard);

enum class UnusedBits { mustBeZero, ignored };
// Strict, standard alphabet: the length is a multiple of four, padding only at the end and no
// other characters. With UnusedBits::mustBeZero the unused bits of the last character are zero
// too. Absent otherwise.
std::optional<Bytes> decode(std::string_view text, UnusedBits unusedBits = UnusedBits::mustBeZero);
// Digits of the standard alphabet without padding, appended to `out`: a last group of two or
// three digits gives one or two bytes (its unused bits ignored), a lone last digit gives none.
// False, with `out` partly written, at the first character outside the alphabet.
bool decodeUnpadded(std::string_view text, std::string& out);
// Lenient, for text another program may have written: characters outside the alphabet are
// skipped, "=" counts as a zero digit that drops the bytes it stands in for, and a last group
// of fewer than four digits is ignored.
Bytes decodeLoosely(std::string_view text);

} // namespace orrindel::base64
