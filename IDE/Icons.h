#pragma once
// The program's own pictures: the icon of each record kind, the tool bar's and the logo.
// The sizes the main window shows are drawn by the build (IconPictures.h), the rest when asked.

#include <QIcon>
#include <QPixmap>

namespace Icons {
QPixmap kind(int index, int size = 32);
QIcon toolbar(const QString& key);
QPixmap logo(const QSize& size = QSize(320, 200));
} // namespace Icons
