#pragma once
// The product's logo, drawn in code; both programs show it.

#include <QPixmap>
#include <QSize>

namespace Logo {
QPixmap draw(const QSize& size = QSize(320, 200));
} // namespace Logo
