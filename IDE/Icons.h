#pragma once
// The program's own pictures, drawn in code: the icon of each record kind and the logo.

#include <QIcon>
#include <QPixmap>

namespace Icons {
QPixmap kind(int index, int size = 32);
QIcon toolbar(const QString& key);
QPixmap logo(const QSize& size = QSize(320, 200));
} // namespace Icons
