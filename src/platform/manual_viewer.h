// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The owner's manual, manual.md, shown in a window of its own.
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

namespace vantrel {

// Where the manual is: beside the program (as the build leaves it) or where the
// installation puts it, share/doc/vantrel beside the program's bin folder.
// Empty when none is there.
QString FindManual();

// The manual as a text browser over its Markdown (headings and links stay what
// they are for the keyboard and a screen reader), with a find box and Close.
// Escape and Ctrl+W close it; Ctrl+F goes to the find box, Enter there finds
// the next place (from the top again after the last).
class ManualWindow : public QWidget {
 public:
  ManualWindow();
  bool load(const QString& path);
  // Selects the next place of the find box's text; false when there is none.
  bool findNext();

  QTextBrowser* text = nullptr;
  QLineEdit* findBox = nullptr;
  QPushButton* findButton = nullptr;
  QPushButton* closeButton = nullptr;
};

// Opens (or raises) the manual window; false when the manual is missing.
bool ShowManual(QWidget* parent);

}  // namespace vantrel
