#pragma once
// The owner's manual, docs/manual.md, shown in a window of its own.
#include <QString>
#include <QWidget>

namespace vantrel {

// Where the manual is: beside the program, in ../docs, or in the source tree it
// was built from. Empty when none is there.
QString FindManual();

// Opens (or raises) the manual window; false when the manual is missing.
bool ShowManual(QWidget* parent);

}  // namespace vantrel
