// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command asks or tells the user goes through this interface, so the
// commands stay free of windows and tests can answer for the user.
#include <string>

namespace vantrel {

enum class Icon { None, Stop, Question, Exclamation, Information };
// YesNoDefaultNo: a confirmation that destroys data, where Enter must answer No.
enum class Buttons { Ok, OkCancel, YesNo, YesNoDefaultNo, RetryCancel };
enum class Answer { Ok, Yes, No, Retry, Cancel };

struct FileDialogRequest {
  std::string title;
  std::string filter;             // "ZOR Library Files|*.ZOR" (description|patterns, repeated)
  std::string default_extension;  // without the dot
  std::string file_name;          // proposed name, may be empty
  bool save = false;              // save dialog rather than open dialog
  bool must_exist = false;
};

// Title of messages that name no title of their own, and of confirmations.
inline constexpr const char* kProgramTitle = "Vantrel";
inline constexpr const char* kConfirmTitle = "ZOR Confirm";
// Characters the master password may have (the width of its settings field).
inline constexpr int kPasswordMaxLength = 20;

class Prompts {
 public:
  virtual ~Prompts() = default;
  // All texts are UTF-8.
  virtual Answer message(const std::string& text, Icon icon, Buttons buttons, const std::string& title) = 0;
  // The typed text, or empty on Cancel.
  virtual std::string input(const std::string& prompt, const std::string& title, const std::string& default_text) = 0;
  // A password question: what is typed is shown masked, at most
  // kPasswordMaxLength characters. The typed text, or empty on Cancel. Windows
  // ask through their own masked box; the default serves only doubles that
  // answer without showing anything.
  virtual std::string password(const std::string& prompt, const std::string& title) { return input(prompt, title, ""); }
  // The chosen path, or empty when the user cancelled.
  virtual std::string file_dialog(const FileDialogRequest& request) = 0;

  // Shorthands for the common forms.
  void inform(const std::string& text, Icon icon = Icon::None) { message(text, icon, Buttons::Ok, kProgramTitle); }
  bool confirm(const std::string& text) {
    return message(text, Icon::Question, Buttons::YesNo, kConfirmTitle) == Answer::Yes;
  }
  // For a question whose Yes destroys data: No is the default button.
  bool confirm_destructive(const std::string& text) {
    return message(text, Icon::Question, Buttons::YesNoDefaultNo, kConfirmTitle) == Answer::Yes;
  }
};

}  // namespace vantrel
