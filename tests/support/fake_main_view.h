// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window without widgets: keeps what the commands show and hands back
// what the test "typed".
#include <string>

#include "mainwin/main_view.h"

namespace vantrel::testing {

// Keeps what the commands show in public members, where a test reads it back, and returns `fields`
// as the typed input. Showing a record overwrites those fields, so a test must type after the
// record is shown, not before.
class FakeView : public MainView {
 public:
  RecordFields fields;
  RecordDisplay shown;
  int shows = 0;
  bool edit_mode = false;
  bool lending = false;
  bool paste_enabled = false;
  bool list_exists = true;
  bool focused = false;
  std::string index_text;

  RecordFields read_fields() const override { return fields; }
  void show_record(const RecordDisplay& d) override {
    shown = d;
    fields = d.fields;
    // index_text holds whichever came last, this counter or a set_index_text call.
    index_text = d.counter;
    ++shows;
  }
  void set_index_text(const std::string& t) override { index_text = t; }
  void apply_mode(bool e, bool l) override {
    edit_mode = e;
    lending = l;
  }
  void set_paste_enabled(bool on) override { paste_enabled = on; }
  void set_new_record_texts(const std::string* m, const std::string* c, const std::string* l) override {
    // A null pointer leaves its field as it was; an empty string clears it.
    if (m) fields.media_type = *m;
    if (c) fields.category = *c;
    if (l) fields.location = *l;
  }
  void focus_media_type() override { focused = true; }
  void set_list_exists(bool e) override { list_exists = e; }
};

}  // namespace vantrel::testing
