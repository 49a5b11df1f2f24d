#include "platform/printer.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>

namespace vantrel {

Printer::Printer() : printer_(QPrinter::HighResolution), surface_(printer_) {}

bool Printer::Setup(QWidget* parent) {
  QPrintDialog dialog(&printer_, parent);
  dialog.setWindowTitle("Printer Setup");
  // Set-up chooses the printer and its paper; what to print is each command's.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vantrel
