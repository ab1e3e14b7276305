/*
 * Converts between bytes and Base64 text. Both encode overloads share one template and choose
 * between two digit strings; the three decoders share one lookup table of the standard alphabet
 * and differ in how they treat padding and foreign characters.
 */
#include "core/platform/Base64.h"

#include <array>

namespace orrindel::base64 {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of `alphabet`, built at compile time: 'A' maps to 0, '/' to 63, and -1 marks a
// character outside it, '=' included.
constexpr std::array<int, 256> makeTable() {
    std::array<int, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = i;
    return t;
}
constexpr auto table = makeTable();

template <typename Byte>
std::string encodeWith(const Byte* bytes, std::size_t size, const char* digits) {
    // Goes through uint8_t first, since a negative char would widen to a value whose high bits
    // spoil the neighbouring digits.
    auto at = [&](std::size_t k) {
        return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[k]));
    };
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // "Man" is 4D 61 6E, so v is 0x4D616E and the digits 19, 22, 5 and 46 spell "TWFu".
        const unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    const std::size_t rest = size - i;
    // One byte needs two digits, the second padded with four zero bits: 4D becomes 19 and 16,
    // "TQ==".
    if (rest == 1) {
        const unsigned v = at(i) << 16;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (at(i) << 16) | (at(i + 1) << 8);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

const char* digitsOf(Alphabet a) {
    return a == Alphabet::url ? urlAlphabet : alphabet;
}

} // namespace

std::string encode(const Bytes& bytes, Alphabet a) {
    return encodeWith(bytes.data(), bytes.size(), digitsOf(a));
}

std::string encode(std::string_view bytes, Alphabet a) {
    return encodeWith(bytes.data(), bytes.size(), digitsOf(a));
}

std::optional<Bytes> decode(std::string_view text, UnusedBits unusedBits) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Only the last group may hold padding, and only in its third and fourth places.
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
        // "TQ==" leaves the low 16 bits zero. "TR==" sets one of them yet yields the same byte, so
        // mustBeZero refuses it.
        const bool unusedSet =
            (padding == 1 && (bits & 0xff) != 0) || (padding == 2 && (bits & 0xffff) != 0);
        if (unusedSet && unusedBits == UnusedBits::mustBeZero)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(bits));
    }
    return out;
}

bool decodeUnpadded(std::string_view text, std::string& out) {
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0)
            return false;
        // Older bits may run off the top, as only the low `count` bits are still to be written.
        // Three digits hold 18 bits: two bytes, with two bits dropped.
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>(bits >> count & 0xFF));
        }
    }
    return true;
}

Bytes decodeLoosely(std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int digits = 0;
    // The last two digits of a full group decide how many bytes it gives: after "TQ==" both are
    // '=', so one byte comes out.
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
