#pragma once

#include <exception>
#include <string>

namespace orrindel {

// An error whose description is the complete sentence shown to the user.
class DescribedError : public std::exception {
  public:
    explicit DescribedError(std::string description) : description_(std::move(description)) {}
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

  private:
    std::string description_;
};

} // namespace orrindel
