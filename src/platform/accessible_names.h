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

// Ties a value shown beside a caption to it: the caption's buddy, announced by the
// caption's words with the value it shows ("Total Times Borrowed", " 3").
void NameValue(QLabel* caption, QLabel* value);
// The same for a value whose caption is not a label of its own (a table's cell).
void NameValue(const QString& caption, QLabel* value);

// Makes a combo box announce its caption as its name and what it shows as its
// value (Qt's own, on this platform, announces the value as the name), and a
// named value likewise. Installed once for the program; NameControls does it.
void InstallAccessibleNames();

}  // namespace vantrel
