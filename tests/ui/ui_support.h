// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared fixtures of the window tests: a library in a temporary folder, the
// scripted prompts wired to Qt Test, and fixed drives and clock.
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "common/loan_date.h"
#include "storage/library_file.h"
#include "support/fake_drives.h"
#include "support/scripted_prompts.h"

namespace vantrel::testing {

// Reports a scripted-prompts failure to Qt Test.
void QtFail(const std::string& message);

// The window tests' drives: one diskette, room everywhere.
using FixedDrives = FakeDrives;

// The controls under `root` a screen reader could not name ("QComboBox MTCombo"):
// buttons, combo boxes, text boxes, lists and spin boxes with neither a name nor
// a caption tied to them, not the parts Qt builds inside a combo box.
QStringList UnnamedControls(QWidget* root);

// What a screen reader reads as the widget's name, and as its captions: the
// labels (or the group) its labelled-by relation gives, without their colons.
QString AccessibleName(QWidget* w);
QStringList Captions(QWidget* w);

// What keeps the keyboard from reaching a control of `root` by Alt + a letter: a
// captioned button, check box, option button, tab or label with a buddy that
// carries no access key ("no key: CURRENT"), and a key used twice in the window,
// its menus included ("Alt+S twice: &Start SORT, &Sort ...").
QStringList AccessKeyProblems(QWidget* root);

// Writes a library of `titles.size()` records (title i+1 = titles[i]).
void WriteLibrary(const std::string& path, const std::vector<std::string>& titles);

}  // namespace vantrel::testing
