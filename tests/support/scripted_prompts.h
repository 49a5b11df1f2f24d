// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Prompts that answers from a script: each expected question with its answer,
// in order. A question that was not expected, or an answer left unused when the
// script is verified, is reported as a test failure.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/prompts.h"

namespace vantrel::testing {

struct ShownMessage {
  std::string text;
  Icon icon;
  Buttons buttons;
  std::string title;
};

class ScriptedPrompts : public Prompts {
 public:
  // `fail` reports a failure to the test framework in use (GoogleTest or Qt Test).
  explicit ScriptedPrompts(std::function<void(const std::string&)> fail);
  ~ScriptedPrompts() override;

  // Expect a message box with exactly this text; answer it with `answer`.
  ScriptedPrompts& expect_message(std::string text, Answer answer = Answer::Ok);
  // Expect a message box whose text has this beginning (for texts built at run time).
  ScriptedPrompts& expect_message_starting(std::string start, Answer answer = Answer::Ok);
  // Expect an input box with this prompt; the user types `answer` ("" = Cancel).
  ScriptedPrompts& expect_input(std::string prompt, std::string answer);
  // Expect a masked password box with this prompt; a plain input box asking it
  // is a failure.
  ScriptedPrompts& expect_password(std::string prompt, std::string answer);
  // Expect any input box, whatever its prompt.
  ScriptedPrompts& expect_any_input(std::string answer);
  ScriptedPrompts& expect_file_dialog(std::string answer);

  // Fails when answers are left; clears the script.
  void verify();

  Answer message(const std::string& text, Icon icon, Buttons buttons, const std::string& title) override;
  std::string input(const std::string& prompt, const std::string& title, const std::string& default_text) override;
  // Answers an expect_password step, and also an expect_input step of the same
  // prompt, so scripts that predate the masked box still run.
  std::string password(const std::string& prompt, const std::string& title) override;
  std::string file_dialog(const FileDialogRequest& request) override;

  // Everything shown, in order, for checks of icon, buttons and title.
  const std::vector<ShownMessage>& messages() const { return shown_; }
  const std::vector<std::string>& input_titles() const { return input_titles_; }
  const std::vector<FileDialogRequest>& file_requests() const { return file_requests_; }

 private:
  enum class Kind { Message, MessagePrefix, Input, Password, AnyInput, File };
  struct Step {
    Kind kind;
    std::string text;
    Answer answer;
    std::string typed;
  };
  Step* next(const std::string& what);

  std::function<void(const std::string&)> fail_;
  std::deque<Step> script_;
  std::vector<ShownMessage> shown_;
  std::vector<std::string> input_titles_;
  std::vector<FileDialogRequest> file_requests_;
  Step current_;
};

}  // namespace vantrel::testing
