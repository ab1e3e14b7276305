/*
 * Reads JSON test vectors and converts between bytes and lower-case hex, so that results can be
 * compared as strings. Tests go through ORRINDEL_LOAD_VECTORS, which calls loadVectors for a file
 * in ORRINDEL_VECTORS_DIR and declares a reference to the parsed document.
 */
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orrindel::testing {

// Takes two digits at a time, so "0aff" gives 0x0a and 0xff; an odd digit at the end is left out.
inline std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string toHex(const std::uint8_t* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: 0xa3 gives 'a' and then '3'.
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}
template <typename T> std::string toHex(const T& bytes) {
    return toHex(bytes.data(), bytes.size());
}

// A vector file of the test data, or absent when it can't be read.
inline std::optional<nlohmann::json> loadVectors(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(ORRINDEL_VECTORS_DIR) / name;
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    // Malformed JSON throws here, so an absent result means that the file couldn't be opened.
    return nlohmann::json::parse(in);
}

} // namespace orrindel::testing

// FAIL() returns from the calling function, so that function must return void. The macro expands
// to several statements and can't be the body of an if without braces. The extra Loaded variable
// owns the document that var refers to.
#define ORRINDEL_LOAD_VECTORS(var, name)                                                           \
    auto var##Loaded = ::orrindel::testing::loadVectors(name);                                     \
    if (!var##Loaded)                                                                              \
        FAIL() << "test vectors not found at " << ORRINDEL_VECTORS_DIR << "/" << name;             \
    const nlohmann::json& var = *var##Loaded
