// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window's commands need of the window itself. The window
// implements it by copying texts in and out of its controls.
#include <string>

#include "mainwin/record_screen.h"

namespace vantrel {

class MainView {
 public:
  virtual ~MainView() = default;
  virtual RecordFields read_fields() const = 0;
  // Fills every field, the loan panel and the index bar; brings the window forward.
  virtual void show_record(const RecordDisplay& display) = 0;
  virtual void set_index_text(const std::string& text) = 0;
  // Edit or view mode, with or without lending, as EnterEditMode/EnterViewMode list.
  virtual void apply_mode(bool edit_mode, bool lending_available) = 0;
  virtual void set_paste_enabled(bool enabled) = 0;
  // Speed options of a new record: texts put on screen only (null = leave).
  virtual void set_new_record_texts(const std::string* media_type, const std::string* category,
                                    const std::string* location) = 0;
  virtual void focus_media_type() = 0;
  // RETURN TO EXISTING LIST shown and the list button shortened, or the reverse.
  virtual void set_list_exists(bool exists) = 0;
};

}  // namespace vantrel
