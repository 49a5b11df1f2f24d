#pragma once
// Accessible names, so that a screen reader (and a test driving the windows
// through the accessibility tree) can tell every control apart.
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

}  // namespace vantrel
