/*
 * Holds secret bytes in a vector that is sized once at construction and overwritten before its
 * memory is released. Ownership moves but is never copied implicitly; copy() is the explicit way
 * to duplicate the content.
 */
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace orrindel {

// A fixed-size byte buffer for passwords and key material: it never reallocates and wipes its
// bytes when it goes away, so no copy of them outlives it.
class SecureBytes {
  public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size) : bytes_(size, 0) {}
    explicit SecureBytes(std::span<const std::uint8_t> from) : bytes_(from.begin(), from.end()) {}
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;
    // The vector's memory changes hands without copying bytes, so nothing is left to wipe in the
    // source, which ends up empty.
    SecureBytes(SecureBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {
        other.bytes_.clear();
    }
    SecureBytes& operator=(SecureBytes&& other) noexcept {
        if (this != &other) {
            // The old bytes must be wiped before the assignment, which releases their memory.
            wipe();
            bytes_ = std::move(other.bytes_);
            other.bytes_.clear();
        }
        return *this;
    }
    ~SecureBytes() { wipe(); }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    std::span<const std::uint8_t> span() const { return bytes_; }
    std::span<std::uint8_t> span() { return bytes_; }
    // The result is an ordinary vector: its bytes are not wiped when it is destroyed.
    std::vector<std::uint8_t> copy() const { return bytes_; }

    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory about to be
    // freed. The size stays the same; only the content becomes zero.
    void wipe() {
        if (!bytes_.empty())
            OPENSSL_cleanse(bytes_.data(), bytes_.size());
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace orrindel
