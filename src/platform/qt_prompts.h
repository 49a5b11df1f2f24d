#pragma once
// Prompts shown as Qt's standard dialogs.
#include <QPointer>
#include <QWidget>

#include "common/prompts.h"

namespace vantrel {

class QtPrompts : public Prompts {
 public:
  Answer message(const std::string& text, Icon icon, Buttons buttons, const std::string& title) override;
  std::string input(const std::string& prompt, const std::string& title,
                    const std::string& default_text) override;
  std::string password(const std::string& prompt, const std::string& title) override;
  std::string file_dialog(const FileDialogRequest& request) override;

  // "ZOR Library Files|*.ZOR" -> "ZOR Library Files (*.ZOR)".
  static QString QtFilter(const std::string& filter);
  // Dialog texts use CR LF for line breaks; Qt wants LF.
  static QString DialogText(const std::string& text);

 private:
  QWidget* parent() const;
};

}  // namespace vantrel
