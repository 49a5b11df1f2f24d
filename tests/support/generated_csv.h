// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A comma-delimited file made as it is read, record by record, so a test can
// read a file far larger than the memory the reader may use: `records` lines
// of a quoted title ("t" and the records left) and a quoted field of `width`
// letters n, CR LF after each.
#include <algorithm>
#include <cstdint>
#include <string>

#include "exchange/csv_reader.h"

namespace vantrel::testing {

class GeneratedCsv final : public CsvSource {
 public:
  GeneratedCsv(int64_t records, size_t width) : left_(records), notes_(width, 'n') {}
  Result<size_t> Read(char* buf, size_t max) override {
    largest_ask = std::max(largest_ask, max);
    size_t n = 0;
    while (n < max) {
      if (at_ == pending_.size()) {
        if (left_ == 0) break;
        pending_ = "\"t" + std::to_string(left_--) + "\",\"" + notes_ + "\"\r\n";
        at_ = 0;
      }
      const size_t take = std::min(max - n, pending_.size() - at_);
      std::copy_n(pending_.data() + at_, take, buf + n);
      at_ += take, n += take, total += take;
    }
    return {n, Status::Ok()};
  }

  size_t largest_ask = 0;  // the most bytes asked for at once
  uint64_t total = 0;      // bytes given so far

 private:
  int64_t left_;
  std::string notes_, pending_;
  size_t at_ = 0;
};

}  // namespace vantrel::testing
