#pragma once

#include "core/store/ErrorMessage.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace orrindel {

// The end of an asynchronous action: its value, or the error it threw, kept with its own type.
template <class T> class Result {
  public:
    static Result success(T value) { return Result(std::move(value), nullptr); }
    static Result failure(std::exception_ptr error) { return Result(std::nullopt, error); }

    bool ok() const { return !error_; }
    std::exception_ptr error() const { return error_; }
    // The value, or the error thrown again.
    T& get() {
        if (error_)
            std::rethrow_exception(error_);
        return *value_;
    }
    const T& get() const {
        if (error_)
            std::rethrow_exception(error_);
        return *value_;
    }

  private:
    Result(std::optional<T> value, std::exception_ptr error)
        : value_(std::move(value)), error_(error) {}

    std::optional<T> value_;
    std::exception_ptr error_;
};

template <> class Result<void> {
  public:
    static Result success() { return Result(nullptr); }
    static Result failure(std::exception_ptr error) { return Result(error); }

    bool ok() const { return !error_; }
    std::exception_ptr error() const { return error_; }
    void get() const {
        if (error_)
            std::rethrow_exception(error_);
    }

  private:
    explicit Result(std::exception_ptr error) : error_(error) {}
    std::exception_ptr error_;
};

// Called once, on the controller's thread, when an action has ended.
template <class T> using Done = std::function<void(Result<T>)>;

// Runs work and captures how it ended.
template <class T> Result<T> capture(const std::function<T()>& work) {
    try {
        if constexpr (std::is_void_v<T>) {
            work();
            return Result<T>::success();
        } else {
            return Result<T>::success(work());
        }
    } catch (...) {
        return Result<T>::failure(std::current_exception());
    }
}

} // namespace orrindel
