// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one printer, kept for the whole run: Printer Setup changes it
// and every print goes to it, so the user's choice holds until the program ends.
#include <QPrinter>
#include <memory>

#include "platform/qt_print_surface.h"

class QWidget;

namespace vantrel {

class Printer {
 public:
  // The system's default printer; a PDF file once Printer Setup chooses one.
  // Asked of the system at the first use, not at start-up, where it costs
  // milliseconds (more with a print server to ask).
  Printer();
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // File > Printer Setup: the system's dialog on this printer. False on Cancel,
  // which leaves the printer as it was.
  bool Setup(QWidget* parent);

  // What the printing commands draw on; each EndDocument sends one job.
  PrintSurface& surface();
  QPrinter& qprinter();

 private:
  struct Chosen {
    Chosen() : printer(QPrinter::HighResolution), surface(printer) {}
    QPrinter printer;
    QtPrintSurface surface;
  };
  Chosen& chosen();
  std::unique_ptr<Chosen> chosen_;
};

}  // namespace vantrel
