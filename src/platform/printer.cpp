// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/printer.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>

namespace vantrel {

// Keeps one QPrinter and the surface that draws on it as a pair, made together when chosen() is
// first called. Setup edits that same printer in place, so the surface needs no telling about a
// new choice.
Printer::Printer() = default;
Printer::~Printer() = default;

Printer::Chosen& Printer::chosen() {
  if (!chosen_) chosen_ = std::make_unique<Chosen>();
  return *chosen_;
}

PrintSurface& Printer::surface() { return chosen().surface; }
QPrinter& Printer::qprinter() { return chosen().printer; }

bool Printer::Setup(QWidget* parent) {
  QPrintDialog dialog(&qprinter(), parent);
  dialog.setWindowTitle("Printer Setup");
  // Set-up chooses the printer and its paper; what to print is each command's.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  // Both lookups may give null, as a dialog need not hold a Qt button box.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vantrel
