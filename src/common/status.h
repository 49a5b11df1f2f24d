// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Outcome of an operation that can fail: success, a message fit to show the
// user, or a failure the user has been told about already (nothing more to show).
#include <string>
#include <utility>

namespace vantrel {

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(std::string message) {
    Status s;
    s.ok_ = false;
    s.message_ = std::move(message);
    return s;
  }
  static Status Told() {
    Status s;
    s.ok_ = false;
    s.told_ = true;
    return s;
  }
  bool ok() const { return ok_; }
  // Failed, and the user has seen why.
  bool told() const { return told_; }
  explicit operator bool() const { return ok_; }
  const std::string& message() const { return message_; }

 private:
  bool ok_ = true;
  bool told_ = false;
  std::string message_;
};

// What an operation came to when that is more than success or failure (a file
// missing, a record not found), with the reason of a failure in `status`.
template <typename Outcome>
struct [[nodiscard]] Result {
  Outcome outcome{};
  Status status;
};

}  // namespace vantrel
