// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/picture_button.h"

namespace vantrel {

namespace {

// Without a desktop session Qt's icon theme is "hicolor" or none, which holds
// almost nothing, and every picture falls back to a few style icons that repeat
// and look disabled. Adwaita (installed with the program) is used then, and fills
// the gaps of any other theme. Some platforms (offscreen) do not even search the
// system's icon folders.
void UseIconTheme() {
  static const bool done = [] {
    QStringList paths = QIcon::themeSearchPaths();
    QStringList data_dirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(':', Qt::SkipEmptyParts);
    if (data_dirs.isEmpty()) data_dirs = {"/usr/local/share", "/usr/share"};
    for (const QString& dir : data_dirs)
      if (!paths.contains(dir + "/icons")) paths << dir + "/icons";
    QIcon::setThemeSearchPaths(paths);
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == "hicolor") QIcon::setThemeName("Adwaita");
    QIcon::setFallbackThemeName("Adwaita");
    return true;
  }();
  (void)done;
}

}  // namespace

QIcon ThemeIcon(const QString& theme_name, QStyle::StandardPixmap fallback, const QWidget* widget) {
  UseIconTheme();
  // The style's picture only where the theme has none (the test QIcon::fromTheme
  // makes): made up front it costs start-up milliseconds for nothing.
  QIcon icon = QIcon::fromTheme(theme_name);
  if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
  return widget->style()->standardIcon(fallback);
}

QToolButton* PictureButton(QWidget* parent, const QString& name, const QString& tooltip, const QString& theme_name,
                           QStyle::StandardPixmap fallback, int icon_size, int button_size) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(tooltip);
  b->setIcon(ThemeIcon(theme_name, fallback, parent));
  b->setIconSize(QSize(icon_size, icon_size));
  b->setFixedSize(button_size, button_size);
  return b;
}

}  // namespace vantrel
