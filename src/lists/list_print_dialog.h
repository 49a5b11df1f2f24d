// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list's print dialog (plform), and the steps every print command shares:
// the system's print dialog on the program's printer, the preview, and the
// report of a job that failed.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeF>
#include <array>
#include <functional>

#include "common/print_surface.h"
#include "lists/list_print.h"
#include "platform/services.h"
#include "platform/typed_combo.h"

class QGroupBox;
class QPrinter;

namespace vantrel {

using PrintWork = std::function<Status(PrintSurface&)>;

// The system's print dialog (CUPS printers, or a PDF file) on the program's
// printer, then `checks` again (the paper may have been changed there; they tell
// their own messages), then `work` on it. `document` names the job in the
// printer's queue and is the title of a PDF file. False when the user cancelled
// or a check failed; a failed job is told with its reason.
bool PrintThroughDialog(Services& services, QWidget* parent, const QString& document,
                        const std::function<bool()>& checks, const PrintWork& work);
// The program's printer's paper in inches; the letter page when there is none.
QSizeF ChosenPaper(const Services& services);
// The print preview of `work` on the program's printer's paper; its print button
// prints for real (into a PDF file named after `document` in the working
// folder when no printer is chosen).
void PreviewPrint(Services& services, QWidget* parent, const QString& document, const PrintWork& work);
// The message of a failed job (nothing for one the user was told of already).
void TellPrintFailure(Prompts& prompts, const Status& status);

// Opens the print dialog over the list window; it returns when the dialog closes.
void OpenListPrintDialog(Services& services, QWidget* list_window);

class ListPrintDialog : public QDialog {
  Q_OBJECT
 public:
  ListPrintDialog(Services& services, QWidget* parent = nullptr);

  // The choices as the controls hold them (numbers read as the program reads them).
  ListPrintOptions options() const;
  // The checks, then the list on `surface`; the failure is told. True when printed.
  bool printOn(PrintSurface& surface);

  QLineEdit* title_box_ = nullptr;
  TypedCombo* title_font_box_ = nullptr;
  TypedCombo* font_box_ = nullptr;
  QLineEdit* left_margin_box_ = nullptr;
  QLineEdit* top_margin_box_ = nullptr;
  QRadioButton* single_line_option_ = nullptr;
  QRadioButton* multi_line_option_ = nullptr;
  QGroupBox* fields_frame_ = nullptr;
  std::array<QCheckBox*, kExportFieldCount> field_checks_{};
  QCheckBox* page_break_check_ = nullptr;
  QComboBox* records_per_page_box_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QPushButton* preview_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;

 private:
  void styleChosen();
  // The checks the printer must not see; told, false when one fails.
  bool checked();
  void print();
  void preview();

  Services& services_;
};

}  // namespace vantrel
