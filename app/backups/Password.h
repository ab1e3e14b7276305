#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orrindel {

// A typed password on its way to background work: one shared copy, wiped when the last holder
// lets go, instead of a copy in every captured task.
class Password {
  public:
    // Takes the text and wipes the given buffer.
    explicit Password(std::string& text);
    ~Password();
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;

    std::string_view text() const { return text_; }

  private:
    std::string text_;
};

using SharedPassword = std::shared_ptr<const Password>;

// Takes the text, wiping the caller's buffer.
inline SharedPassword sharePassword(std::string& text) {
    return std::make_shared<const Password>(text);
}

} // namespace orrindel
