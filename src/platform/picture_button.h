// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Picture buttons: an icon from the desktop's theme, or the style's own when the
// theme has none, and a tooltip instead of a caption.
#include <QIcon>
#include <QStyle>
#include <QToolButton>

namespace vantrel {

QIcon ThemeIcon(const QString& theme_name, QStyle::StandardPixmap fallback, const QWidget* widget);

QToolButton* PictureButton(QWidget* parent, const QString& name, const QString& tooltip, const QString& theme_name,
                           QStyle::StandardPixmap fallback, int icon_size, int button_size);

}  // namespace vantrel
