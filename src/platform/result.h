#pragma once
// A small result type: either a value or a failure message. Failures are values,
// never exceptions across module boundaries. The message is meant for the user
// (it names the file, table or field concerned) and never holds a secret.
// The failure type is Error unless a module has one of its own (soap::Failure).

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

struct Error {
  std::string message;
  int code = 0;  // module-specific number; 0 when the module defines none
};

template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(E e) : v_(std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const E& error() const { return std::get<1>(v_); }
  const auto& message() const { return std::get<1>(v_).message; }
  // The name callers of a module with a failure type of its own know it by.
  const E& failure() const
    requires(!std::is_same_v<E, Error>)
  {
    return error();
  }

 private:
  std::variant<T, E> v_;
};

// Result of an operation that yields nothing but success or a failure.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error e) : e_(std::move(e)) {}
  static Status success() { return {}; }

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *e_; }
  const std::string& message() const { return e_->message; }

 private:
  std::optional<Error> e_;
};

inline Error fail(std::string message, int code = 0) { return Error{std::move(message), code}; }

}  // namespace platform
