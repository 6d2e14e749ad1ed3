#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tavrin {

// An error from outside data: a short text for the one diagnostic line that reports it.
struct Error {
    std::string message;
};

// A value or the reason there is none. Errors from archives, pictures, sounds and saves travel
// as values and never as exceptions.
template <class T>
class Result {
  public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(data_); }
    const T& value() const { return std::get<0>(data_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return std::get<1>(data_).message; }

  private:
    std::variant<T, Error> data_;
};

}  // namespace tavrin
