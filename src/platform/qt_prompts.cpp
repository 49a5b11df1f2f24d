// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSplitter>
#include <QTreeView>
#include <cstdio>

#include "common/timing_marks.h"
#include "platform/busy_window.h"

namespace vantrel {

namespace {
// Width in pixels at which long prompt texts wrap.
constexpr int kTextWidth = 480;
}  // namespace

// The modal dialog comes first, so a prompt raised from within a dialog stands over that dialog
// and not over the window behind it. With no active window the result is null and the prompt has
// no parent.
QWidget* QtPrompts::parent() const {
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = QApplication::activeWindow();
  return w;
}

// The pair has to go first: "a\r\nb" becomes one line break, while replacing the lone '\r' first
// would leave two.
QString QtPrompts::DialogText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

// Turns pairs of name and patterns split by '|' into Qt's form: "Text|*.txt;*.log|All|*" becomes
// "Text (*.txt *.log);;All (*)". A last part without a partner is left out, as the loop needs both
// i and i + 1.
QString QtPrompts::QtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
  return out.join(";;");
}

// The flag is set before the dialogs are rejected, so a prompt that the unwinding code raises next
// is answered in run() without being shown. Rejecting only ends a dialog's event loop; its entry
// leaves open_ later, when run() gets control back.
void QtPrompts::EndUnattended() {
  unattended_ = true;
  for (const QPointer<QDialog>& d : open_)
    if (d) d->reject();
}

// The prompts here all show their dialog through this method, which is what lets EndUnattended
// reach them. Dialogs can nest, and the innermost returns first, so open_ works as a stack and
// pop_back removes the entry this call added.
int QtPrompts::run(QDialog& dialog, const char* what) {
  // Rejected is read as Escape by message(), and as an empty string by the others.
  if (unattended_) return QDialog::Rejected;
  open_.push_back(&dialog);
  // Covers a wait cursor that may be set while work is going on; the restore after exec() brings
  // that one back.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  TimingWait answered(what);
  const int r = dialog.exec();
  QApplication::restoreOverrideCursor();
  open_.pop_back();
  return r;
}

// Builds the box fully even when nobody is there to answer, then lets run() decide whether it is
// shown. The answer is the button pressed, or for none the one that declines: No, Cancel, or Ok
// where that is the only button.
Answer QtPrompts::message(const std::string& text, Icon icon, Buttons buttons, const std::string& title) {
  QMessageBox box(parent());
  box.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title));
  box.setText(DialogText(text));
  switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
  }
  switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case Buttons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    case Buttons::YesNoDefaultNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Enter declines as well as Escape here, so agreeing takes a deliberate choice.
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    case Buttons::RetryCancel:
      box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Retry);
      break;
  }
  // Unattended, the message goes to stderr instead, with its line breaks made spaces so that each
  // message takes one line. The switch below then gets Rejected, which is 0 and no button's value,
  // and reaches the default case.
  if (unattended_) {
    QString line = box.text();
    line.replace('\n', ' ');
    std::fprintf(stderr, "Vantrel: %s\n", line.toUtf8().constData());
  }
  // A box closed without a button (Escape, the program ending) reads as Escape.
  switch (run(box, "message")) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default:
      // Escape on a Yes/No box counts as No.
      return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo   ? Answer::No
             : buttons == Buttons::RetryCancel || buttons == Buttons::OkCancel ? Answer::Cancel
                                                                               : Answer::Ok;
  }
}

// Gives the typed text, or an empty string on Cancel; accepting an empty box gives the same
// result, so a caller can't tell the two apart.
std::string QtPrompts::input(const std::string& prompt, const std::string& title, const std::string& default_text) {
  QInputDialog dlg(parent());
  dlg.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title));
  dlg.setLabelText(DialogText(prompt));
  // A long prompt wraps instead of making the dialog one line wider than the window.
  for (QLabel* label : dlg.findChildren<QLabel*>()) {
    // Word wrap alone sets no limit on the width, so the maximum goes with it.
    label->setWordWrap(true);
    label->setMaximumWidth(kTextWidth);
  }
  dlg.setTextValue(QString::fromStdString(default_text));
  dlg.setInputMode(QInputDialog::TextInput);
  // The box is read by the prompt above it, not left unnamed.
  if (auto* edit = dlg.findChild<QLineEdit*>()) {
    for (QLabel* label : dlg.findChildren<QLabel*>())
      if (!label->text().isEmpty()) label->setBuddy(edit);
    // Only the prompt's first line becomes the name, with runs of spaces made one: "File
    // name:\nUp to 8 letters" is read as "File name:".
    edit->setAccessibleName(DialogText(prompt).section('\n', 0, 0).simplified());
  }
  int r = run(dlg, "input");
  if (r != QDialog::Accepted) return {};
  return dlg.textValue().toStdString();
}

// As with input(), Cancel and an empty password both come back as an empty string.
std::string QtPrompts::password(const std::string& prompt, const std::string& title) {
  QInputDialog dlg(parent());
  dlg.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title));
  dlg.setLabelText(DialogText(prompt));
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setTextEchoMode(QLineEdit::Password);
  // The box stops taking characters at the field's width, so nothing typed is
  // dropped unseen; a password can never be longer.
  if (auto* edit = dlg.findChild<QLineEdit*>()) {
    edit->setObjectName("PasswordInput");
    edit->setMaxLength(kPasswordMaxLength);
  }
  int r = run(dlg, "password");
  if (r != QDialog::Accepted) return {};
  return dlg.textValue().toStdString();
}

// Sets up one dialog for both opening and saving, and returns the first chosen path, or an empty
// string when it is cancelled or nothing is selected.
std::string QtPrompts::file_dialog(const FileDialogRequest& request) {
  QFileDialog dlg(parent(), QString::fromStdString(request.title));
  dlg.setNameFilter(QtFilter(request.filter));
  // Qt adds this suffix to a typed name that has none.
  if (!request.default_extension.empty()) dlg.setDefaultSuffix(QString::fromStdString(request.default_extension));
  if (!request.file_name.empty()) dlg.selectFile(QString::fromStdString(request.file_name));
  dlg.setDirectory(QDir::current());
  if (request.save) {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The commands decide what an existing file means (NEW refuses a library,
    // COPY asks in its own words); Qt's own "replace?" would ask twice.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile makes the dialog itself refuse a name that isn't there; otherwise the caller
    // gets the name and must handle a missing file.
    dlg.setFileMode(request.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  // Room for whole names, sizes and dates: Qt's small default cut them short.
  dlg.setViewMode(QFileDialog::Detail);
  dlg.resize(kFileDialogSize);
  FitOnScreen(&dlg);
  if (auto* files = dlg.findChild<QTreeView*>("treeView")) {
    // The width is read after FitOnScreen, which may have changed it. Multiplying before dividing
    // keeps the whole-number result exact enough: 900 pixels give the name column 405.
    files->header()->resizeSection(0, dlg.width() * 9 / 20);
    for (int column = 1; column < files->header()->count(); ++column)
      files->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  // The side list gets a sixth and the files the rest: 100 and 500 of 600 pixels. These parts are
  // looked up by Qt's own object names, and a dialog without them simply keeps its layout.
  if (auto* places = dlg.findChild<QSplitter*>("splitter")) places->setSizes({dlg.width() / 6, dlg.width() * 5 / 6});
  int r = run(dlg, "file dialog");
  if (r != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first().toStdString();
}

}  // namespace vantrel
