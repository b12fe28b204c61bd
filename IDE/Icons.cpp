#include "IDE/Icons.h"

#include "Engine/Ui/Logo.h"

#include <QPainter>
#include <QPainterPath>

namespace Icons {

namespace {

struct Look {
    QColor colour;
    QString glyph;
};

Look lookOf(int index)
{
    static const Look looks[] = {
        {QColor(90, 70, 140), QStringLiteral("T")},  {QColor(46, 125, 50), QStringLiteral("L")},
        {QColor(191, 120, 30), QStringLiteral("O")}, {QColor(30, 110, 170), QStringLiteral("M")},
        {QColor(160, 50, 50), QStringLiteral("E")},  {QColor(120, 60, 150), QStringLiteral("S")},
        {QColor(80, 90, 100), QStringLiteral("Y")},  {QColor(0, 128, 128), QStringLiteral("V")},
        {QColor(110, 110, 40), QStringLiteral("*")}, {QColor(60, 100, 60), QStringLiteral("#")},
    };
    return looks[qBound(0, index, 9)];
}

QPixmap tile(const QColor& colour, const QString& glyph, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    p.fillPath(path, colour);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(6, size * 3 / 5));
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pm;
}

} // namespace

QPixmap kind(int index, int size)
{
    const Look l = lookOf(index);
    return tile(l.colour, l.glyph, size);
}

QIcon toolbar(const QString& key)
{
    static const QList<QPair<QString, Look>> looks = {
        {QStringLiteral("new"), {QColor(46, 125, 50), QStringLiteral("+")}},
        {QStringLiteral("open"), {QColor(191, 120, 30), QStringLiteral("O")}},
        {QStringLiteral("decompile"), {QColor(80, 90, 100), QStringLiteral("D")}},
        {QStringLiteral("import"), {QColor(30, 110, 170), QStringLiteral("I")}},
        {QStringLiteral("run"), {QColor(160, 50, 50), QStringLiteral(">")}},
        {QStringLiteral("verify"), {QColor(0, 128, 128), QStringLiteral("V")}},
    };
    for (const auto& [k, l] : looks)
        if (k == key)
            return QIcon(tile(l.colour, l.glyph, 16));
    return {};
}

QPixmap logo(const QSize& size)
{
    return Logo::draw(size);
}

} // namespace Icons
