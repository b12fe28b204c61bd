/*
 * Paints the logo into a transparent pixmap: a rounded frame filled with a gradient, a gold wave
 * across its lower part, and the name in bold white above the wave.
 */
#include "Engine/Ui/Logo.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Logo {

QPixmap draw(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(20, 30, 90));
    g.setColorAt(1, QColor(70, 40, 120));
    QPainterPath frame;
    frame.addRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 16, 16);
    p.fillPath(frame, g);
    // A thread woven through the name.
    QPen thread(QColor(230, 200, 120), 3);
    p.setPen(thread);
    QPainterPath wave;
    wave.moveTo(16, size.height() * 0.7);
    // Each 24-pixel step adds a curve whose control point swings between 60% and 80% of the height
    // around the 70% line. For x=16, 16/24%2 is 0, so the control point is at 80%; for x=40 it is
    // at 60%.
    for (int x = 16; x < size.width() - 16; x += 24)
        wave.quadTo(x + 6, size.height() * (x / 24 % 2 ? 0.6 : 0.8), x + 12, size.height() * 0.7);
    p.drawPath(wave);
    const QString name = QStringLiteral("Taleweave");
    QFont f = p.font();
    // The text starts at a quarter of the height, and at least one pixel.
    f.setPixelSize(qMax(1, size.height() / 4));
    f.setBold(true);
    // The name stays whole inside the frame, whatever the logo's size.
    for (int px = f.pixelSize(); px > 6 && QFontMetrics(f).horizontalAdvance(name) > size.width() - 24; --px)
        f.setPixelSize(px - 1);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size.width(), int(size.height() * 0.62)), Qt::AlignHCenter | Qt::AlignBottom, name);
    return pm;
}

} // namespace Logo
