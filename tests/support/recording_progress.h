// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Progress that records every caption and every percentage assigned.
#include <string>
#include <vector>

#include "common/progress.h"

namespace vantrel::testing {

class RecordingProgress : public Progress {
 public:
  std::vector<std::string> captions;
  std::vector<int> percents;
  int begins = 0;
  int ends = 0;

 protected:
  void on_begin(const std::string& c) override {
    ++begins;
    captions.push_back(c);
  }
  void on_caption(const std::string& c) override { captions.push_back(c); }
  void on_percent(int p) override { percents.push_back(p); }
  void on_end() override { ++ends; }
};

}  // namespace vantrel::testing
