// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accessible names, so that a screen reader (and a test driving the windows
// through the accessibility tree) can tell every control apart.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace vantrel {

// What a picture button is announced as: its tooltip up to the first parenthesis,
// full stop or " - " ("EXIT ZOR (work saved automatically)" -> "EXIT ZOR").
QString FirstWords(const QString& tooltip);

// Names every control under `root` that has no accessible name yet: after the label
// that names it (its buddy), else its tooltip's first words, else the title of the
// group it sits in. A button with a caption keeps being announced by its caption.
void NameControls(QWidget* root);

// Ties a value shown beside a caption to it: the value is read by its own text,
// the caption (its buddy) through the labelled-by relation, as a screen reader
// expects ("Total Times Borrowed:", "3").
void NameValue(QLabel* caption, QLabel* value);
// A value whose caption is not a label of its own (a table's cell): read as the
// caption followed by the value ("Audio CD, TOTAL", "7" -> "Audio CD, TOTAL 7").
// Called again when the caption changes.
void NameValue(const QString& caption, QLabel* value);
// Lets Tab stop at a value, so that walking a window with the keyboard reads it.
void TabToValue(QLabel* value);

// Makes `bar` a status bar to a screen reader, named by the text its label (its
// first child label) shows. Called first thing in the bar's constructor.
void MarkStatusBar(QWidget* bar);
// Has a screen reader say `text` now, wherever the keyboard is (a notification
// of `source`): for a change the user caused but does not hear otherwise, such
// as another record shown.
void Announce(QWidget* source, const QString& text);

// Combo boxes keep Qt's own interface, which on this platform names a combo by
// the entry it shows, lists its entries as a child and takes its caption from
// the labelled-by relation (a buddy label, or the group it sits in).
// Installs the interface of captioned values; NameControls does it.
void InstallAccessibleNames();

}  // namespace vantrel
