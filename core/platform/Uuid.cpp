#include "core/platform/Uuid.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace orrindel {

std::string uuidText(std::array<std::uint8_t, 16> bytes) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

std::string randomUuid() {
    std::array<std::uint8_t, 16> bytes{};
    // From the kernel rather than OpenSSL, so the tool's lean run library, which holds the Trash
    // and its use of these, loads no crypto library.
    ssize_t n;
    do {
        n = ::getrandom(bytes.data(), bytes.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("Orrindel couldn't get random numbers from the system, so "
                                 "nothing was changed.");
    return uuidText(bytes);
}

} // namespace orrindel
