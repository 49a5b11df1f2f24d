// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Access keys (Alt + the underlined letter) for every caption of a window that can
// carry one, none used twice in the window.
#include <QChar>
#include <QString>
#include <QWidget>

namespace vantrel {

// The access key a caption carries (upper-cased), or a null QChar. "&&" is a
// literal ampersand, not a mark.
QChar AccessKeyOf(const QString& caption);

// The caption without its access-key mark ("&&" stays as it is).
QString WithoutAccessKey(const QString& caption);

// The caption with its `at`-th character marked as the access key.
QString WithAccessKey(const QString& caption, qsizetype at);

// Gives every captioned button, check box, option button, tab and label with a
// buddy under `root` that has no access key yet one of its own letters, the first
// letter of a word where it can, avoiding the keys the window's menus and other
// controls already use. The caption's text is kept; only the mark is added.
void AddAccessKeys(QWidget* root);

}  // namespace vantrel
