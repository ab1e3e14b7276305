#pragma once

#include <exception>
#include <string>

namespace orrindel {

// An operation stopping for a reason the user reads under its own title ("Not saved"); any
// other error is shown as "Something went wrong". Its description is the message.
class Refusal : public std::exception {
  public:
    Refusal(std::string title, std::string message)
        : title_(std::move(title)), message_(std::move(message)) {}

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string title_;
    std::string message_;
};

} // namespace orrindel
