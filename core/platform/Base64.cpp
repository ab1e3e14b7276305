#include "core/platform/Base64.h"

#include <array>

namespace orrindel::base64 {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeTable() {
    std::array<int, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = i;
    return t;
}
constexpr auto table = makeTable();

} // namespace

std::string encode(const Bytes& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<Bytes> decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0)
                return std::nullopt; // data after padding
            v[k] = table[static_cast<unsigned char>(c)];
            if (v[k] < 0)
                return std::nullopt;
        }
        const unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        if ((padding == 1 && (bits & 0xff) != 0) || (padding == 2 && (bits & 0xffff) != 0))
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(bits));
    }
    return out;
}

Bytes decodeLoosely(std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int digits = 0;
    char previous = 0, last = 0;
    for (char c : text) {
        int value = c == '=' ? 0 : table[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        previous = last;
        last = c;
        bits = (bits << 6) | static_cast<unsigned>(value);
        if (++digits < 4)
            continue;
        out.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (previous != '=')
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (last != '=')
            out.push_back(static_cast<std::uint8_t>(bits));
        digits = 0;
    }
    return out;
}

} // namespace orrindel::base64
