#include "platform/picture_button.h"

namespace vantrel {

QIcon ThemeIcon(const QString& theme_name, QStyle::StandardPixmap fallback, const QWidget* widget) {
  return QIcon::fromTheme(theme_name, widget->style()->standardIcon(fallback));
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
