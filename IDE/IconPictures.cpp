/*
 * Draws the IDE's pictures in code. Each kind and tool bar picture is a rounded tile of one colour
 * with a white bold glyph, while the logo comes from Logo::draw. The name functions give each
 * picture a string name, and byName turns such a name back into the picture, drawn afresh. packed
 * and unpacked turn an image into a flat byte form with an eight-byte header and back again, and
 * unpacked checks the header and the length before it uses the bytes.
 */
#include "IDE/IconPictures.h"

#include "Engine/Ui/Logo.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cstring>

namespace IconPictures {

namespace {

struct Look {
    QColor colour;
    QString glyph;
};

// An index outside 0 to 9 is clamped, so -1 draws kind 0's tile and 12 draws kind 9's.
Look kindLook(int index)
{
    static const Look looks[KindCount] = {
        {QColor(90, 70, 140), QStringLiteral("T")},  {QColor(46, 125, 50), QStringLiteral("L")},
        {QColor(191, 120, 30), QStringLiteral("O")}, {QColor(30, 110, 170), QStringLiteral("M")},
        {QColor(160, 50, 50), QStringLiteral("E")},  {QColor(120, 60, 150), QStringLiteral("S")},
        {QColor(80, 90, 100), QStringLiteral("Y")},  {QColor(0, 128, 128), QStringLiteral("V")},
        {QColor(110, 110, 40), QStringLiteral("*")}, {QColor(60, 100, 60), QStringLiteral("#")},
    };
    return looks[qBound(0, index, KindCount - 1)];
}

// The order of this list is the order in which toolbarKeys returns the keys.
const QList<QPair<QString, Look>>& toolbarLooks()
{
    static const QList<QPair<QString, Look>> looks = {
        {QStringLiteral("new"), {QColor(46, 125, 50), QStringLiteral("+")}},
        {QStringLiteral("open"), {QColor(191, 120, 30), QStringLiteral("O")}},
        {QStringLiteral("decompile"), {QColor(80, 90, 100), QStringLiteral("D")}},
        {QStringLiteral("import"), {QColor(30, 110, 170), QStringLiteral("I")}},
        {QStringLiteral("run"), {QColor(160, 50, 50), QStringLiteral(">")}},
        {QStringLiteral("verify"), {QColor(0, 128, 128), QStringLiteral("V")}},
    };
    return looks;
}

QPixmap tile(const Look& look, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The tile is inset by one pixel with corners a fifth of its size: a 16-pixel tile is a
    // 14-pixel square with 3.2-pixel radii.
    path.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    p.fillPath(path, look.colour);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    // The glyph is three fifths of the tile, at least 6 pixels: a size of 16 gives 9, and a size
    // of 8 gives 4, raised to 6.
    f.setPixelSize(qMax(6, size * 3 / 5));
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, look.glyph);
    return pm;
}

} // namespace

QPixmap kind(int index, int size)
{
    return tile(kindLook(index), size);
}

QPixmap toolbar(const QString& key)
{
    // A linear search; an unknown key falls through to a null pixmap.
    for (const auto& [k, look] : toolbarLooks())
        if (k == key)
            return tile(look, ToolbarSize);
    return {};
}

QPixmap logo(const QSize& size)
{
    return Logo::draw(size);
}

QString kindName(int index, int size)
{
    return QStringLiteral("kind-%1-%2").arg(index).arg(size);
}

QStringList toolbarKeys()
{
    QStringList keys;
    for (const auto& entry : toolbarLooks())
        keys << entry.first;
    return keys;
}

QString toolbarName(const QString& key)
{
    return QStringLiteral("toolbar-") + key;
}

QString logoName()
{
    return QStringLiteral("logo");
}

QPixmap byName(const QString& name)
{
    // The pattern takes a one-digit kind and a size of one to three digits, so "kind-3-32" draws
    // kind 3 at 32 pixels, while an index of KindCount or more, or a size under 8, gives a null
    // pixmap rather than a clamped tile.
    static const QRegularExpression kindPattern(QStringLiteral("^kind-(\\d)-(\\d{1,3})$"));
    if (const QRegularExpressionMatch m = kindPattern.match(name); m.hasMatch()) {
        const int index = m.captured(1).toInt(), size = m.captured(2).toInt();
        return index < KindCount && size >= 8 ? kind(index, size) : QPixmap();
    }
    for (const QString& key : toolbarKeys())
        if (name == toolbarName(key))
            return toolbar(key);
    if (name == logoName())
        return logo(LogoSize);
    return {};
}

namespace {
constexpr char Magic[4] = {'T', 'W', 'P', 'X'};
constexpr int HeaderBytes = 8;
} // namespace

QByteArray packed(const QImage& picture)
{
    // Converted first so that every pixel is four bytes in the one format unpacked assumes.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray out(Magic, 4);
    // Each dimension is written as two bytes, low byte first: a width of 320 becomes 0x40, 0x01.
    for (const int n : {image.width(), image.height()}) {
        out += char(n & 0xff);
        out += char((n >> 8) & 0xff);
    }
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return out;
}

QImage unpacked(const QByteArray& bytes)
{
    if (bytes.size() < HeaderBytes || !bytes.startsWith(QByteArrayView(Magic, 4)))
        return {};
    // Reads a 16-bit little-endian number at offset i: the bytes 0x40, 0x01 give 320.
    const auto at = [&](int i) { return int(uchar(bytes[i])) | int(uchar(bytes[i + 1])) << 8; };
    const int width = at(4), height = at(6);
    // The length must be exactly the header plus four bytes for each pixel: a 320 by 200 picture
    // takes 8 + 256000 bytes.
    if (width == 0 || height == 0 || bytes.size() != HeaderBytes + qsizetype(width) * height * 4)
        return {};
    const uchar* pixels = reinterpret_cast<const uchar*>(bytes.constData()) + HeaderBytes;
    // A QImage over bytes it does not own wants them aligned for its pixels; else a copy.
    if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0)
        return QImage(pixels, width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    // Misaligned data is copied line by line into an image that owns its pixels, so this result no
    // longer depends on bytes.
    QImage copy(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        std::memcpy(copy.scanLine(y), pixels + qsizetype(y) * width * 4, size_t(width) * 4);
    return copy;
}

} // namespace IconPictures
