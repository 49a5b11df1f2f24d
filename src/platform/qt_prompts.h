// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prompts shown as Qt's standard dialogs.
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <vector>

#include "common/prompts.h"

namespace vantrel {

class QtPrompts : public Prompts {
 public:
  Answer message(const std::string& text, Icon icon, Buttons buttons, const std::string& title) override;
  std::string input(const std::string& prompt, const std::string& title, const std::string& default_text) override;
  std::string password(const std::string& prompt, const std::string& title) override;
  std::string file_dialog(const FileDialogRequest& request) override;

  // The program is ending with nobody to answer (logout, shut-down, a signal
  // during a long command): the dialog open now closes, and from now on every
  // question gets the answer Escape gives (No, Cancel, nothing typed) without
  // being shown, so the command stops its own way. Messages go to stderr.
  void EndUnattended();
  bool unattended() const { return unattended_; }

  // "ZOR Library Files|*.ZOR" -> "ZOR Library Files (*.ZOR)".
  static QString QtFilter(const std::string& filter);
  // Dialog texts use CR LF for line breaks; Qt wants LF.
  static QString DialogText(const std::string& text);
  // The file dialog's size, shrunk where the screen is smaller.
  static constexpr QSize kFileDialogSize{860, 520};

 private:
  QWidget* parent() const;
  // Runs a dialog, unless the program is ending: then it is closed at once.
  // `what` names the wait in the timing marks.
  int run(QDialog& dialog, const char* what);

  bool unattended_ = false;
  std::vector<QPointer<QDialog>> open_;
};

}  // namespace vantrel
