// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_prompts.h"

namespace vantrel::testing {

// Plays the user from a queue of steps. The expect_ methods append steps; each question is logged,
// takes the front step through next() and compares it with what was asked. A match returns the
// scripted answer, while a mismatch or an empty queue calls fail_ and returns a cancelling or
// neutral answer. verify() reports the steps nobody used.
ScriptedPrompts::ScriptedPrompts(std::function<void(const std::string&)> fail) : fail_(std::move(fail)) {}

// Catches leftover steps in tests that never call verify() themselves.
ScriptedPrompts::~ScriptedPrompts() { verify(); }

ScriptedPrompts& ScriptedPrompts::expect_message(std::string text, Answer answer) {
  script_.push_back({Kind::Message, std::move(text), answer, {}});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::expect_message_starting(std::string start, Answer answer) {
  script_.push_back({Kind::MessagePrefix, std::move(start), answer, {}});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::expect_input(std::string prompt, std::string answer) {
  script_.push_back({Kind::Input, std::move(prompt), Answer::Ok, std::move(answer)});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::expect_password(std::string prompt, std::string answer) {
  script_.push_back({Kind::Password, std::move(prompt), Answer::Ok, std::move(answer)});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::expect_any_input(std::string answer) {
  script_.push_back({Kind::AnyInput, {}, Answer::Ok, std::move(answer)});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::expect_file_dialog(std::string answer) {
  script_.push_back({Kind::File, {}, Answer::Ok, std::move(answer)});
  return *this;
}

void ScriptedPrompts::verify() {
  if (!script_.empty()) {
    std::string left;
    for (const Step& s : script_) left += "\n  [" + s.text + "]";
    // Emptied before fail_ is called, so a later verify(), such as the destructor's, does not
    // report the same steps again.
    script_.clear();
    fail_("scripted answers left unused:" + left);
  }
}

ScriptedPrompts::Step* ScriptedPrompts::next(const std::string& what) {
  if (script_.empty()) {
    fail_("unexpected " + what);
    return nullptr;
  }
  // Copied because pop_front() destroys the queued step; the returned pointer shows this step only
  // until the next question overwrites current_.
  current_ = script_.front();
  script_.pop_front();
  return &current_;
}

namespace {
// What a question nobody scripted gets: the answer that changes nothing.
Answer Unanswered(Buttons buttons) {
  switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::RetryCancel: return Answer::Cancel;
    case Buttons::Ok: break;
  }
  return Answer::Ok;
}
}  // namespace

Answer ScriptedPrompts::message(const std::string& text, Icon icon, Buttons buttons, const std::string& title) {
  // Logged before the script is consulted, so messages() also holds unexpected messages.
  shown_.push_back({text, icon, buttons, title});
  Step* s = next("message: " + text);
  if (!s) return Unanswered(buttons);
  bool matches =
      (s->kind == Kind::Message && s->text == text) || (s->kind == Kind::MessagePrefix && text.rfind(s->text, 0) == 0);
  // The step is already consumed here, so the next question is compared with the step after it.
  if (!matches) {
    fail_("expected [" + s->text + "] but the message was: " + text);
    return Unanswered(buttons);
  }
  return s->answer;
}

std::string ScriptedPrompts::input(const std::string& prompt, const std::string& title, const std::string&) {
  input_titles_.push_back(title);
  Step* s = next("input box: " + prompt);
  if (!s) return {};
  // Must come before the prompt comparison, since an AnyInput step carries no prompt text.
  if (s->kind == Kind::AnyInput) return s->typed;
  // Tested apart from the other kinds so that a password asked in a plain box fails even when the
  // prompt is right.
  if (s->kind == Kind::Password) {
    fail_("expected the masked box [" + s->text + "] but a plain input box asked: " + prompt);
    return {};
  }
  if (s->kind != Kind::Input || s->text != prompt) {
    fail_("expected [" + s->text + "] but the input box asked: " + prompt);
    return {};
  }
  return s->typed;
}

std::string ScriptedPrompts::password(const std::string& prompt, const std::string& title) {
  input_titles_.push_back(title);
  Step* s = next("password box: " + prompt);
  if (!s) return {};
  // An AnyInput step does not match here; it serves plain input boxes only.
  if ((s->kind != Kind::Password && s->kind != Kind::Input) || s->text != prompt) {
    fail_("expected [" + s->text + "] but the password box asked: " + prompt);
    return {};
  }
  return s->typed;
}

std::string ScriptedPrompts::file_dialog(const FileDialogRequest& request) {
  file_requests_.push_back(request);
  Step* s = next("file dialog: " + request.title);
  if (!s) return {};
  // Only the kind is compared; the request itself can be checked through file_requests().
  if (s->kind != Kind::File) {
    fail_("expected [" + s->text + "] but a file dialog was opened: " + request.title);
    return {};
  }
  return s->typed;
}

}  // namespace vantrel::testing
