#pragma once
// The IDE's own pictures, drawn in code: the tile of each record kind, the tool bar's tiles
// and the logo. The build draws the sizes the main window shows once (render-pictures) and
// the IDE loads those copies (Icons.h); any other size is drawn when asked for.

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace IconPictures {

inline constexpr int KindCount = 10;
inline constexpr int ToolbarSize = 16;
inline const QSize LogoSize(320, 200);

QPixmap kind(int index, int size);
// A null pixmap for a key the tool bar does not have.
QPixmap toolbar(const QString& key);
QStringList toolbarKeys();
QPixmap logo(const QSize& size);

// The names of the drawn copies, without the ".argb": "kind-3-32", "toolbar-open", "logo".
QString kindName(int index, int size);
QString toolbarName(const QString& key);
QString logoName();

// The picture of a copy's name, drawn afresh; null for a name that names none.
QPixmap byName(const QString& name);

// A drawn copy's bytes: "TWPX", the width and the height (16 bits each, little-endian), then
// the pixels, premultiplied ARGB32 in the machine's order. Unpacked as they lie, they cost
// the IDE's start nothing; a PNG of the logo took more to read than the logo took to draw.
QByteArray packed(const QImage& picture);
// The picture in bytes that `packed` made; null for any other bytes. It refers to `bytes`,
// which must outlast it (the IDE's are built into it).
QImage unpacked(const QByteArray& bytes);

} // namespace IconPictures
