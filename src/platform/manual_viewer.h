#pragma once
// The owner's manual, manual.md, shown in a window of its own.
#include <QString>
#include <QWidget>

namespace vantrel {

// Where the manual is: beside the program (as the build leaves it) or where the
// installation puts it, share/doc/vantrel beside the program's bin folder.
// Empty when none is there.
QString FindManual();

// Opens (or raises) the manual window; false when the manual is missing.
bool ShowManual(QWidget* parent);

}  // namespace vantrel
