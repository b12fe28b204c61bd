#include "IDE/Icons.h"

#include "IDE/IconPictures.h"

#include <QResource>

#include <functional>

namespace Icons {

namespace {

// The copy the build drew (render-pictures), else the picture drawn now. Drawing them at start
// took a bold font at four sizes: a tenth of the IDE's work before its window first showed.
QPixmap drawnOnce(const QString& name, const std::function<QPixmap()>& draw)
{
    const QResource copy(QStringLiteral(":/pictures/") + name + QStringLiteral(".argb"));
    if (copy.isValid() && copy.compressionAlgorithm() == QResource::NoCompression) {
        const QImage image = IconPictures::unpacked(
            QByteArray::fromRawData(reinterpret_cast<const char*>(copy.data()), qsizetype(copy.size())));
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return draw();
}

} // namespace

QPixmap kind(int index, int size)
{
    const int i = qBound(0, index, IconPictures::KindCount - 1);
    return drawnOnce(IconPictures::kindName(i, size), [&] { return IconPictures::kind(i, size); });
}

QIcon toolbar(const QString& key)
{
    const QPixmap pm =
        drawnOnce(IconPictures::toolbarName(key), [&] { return IconPictures::toolbar(key); });
    return pm.isNull() ? QIcon() : QIcon(pm);
}

QPixmap logo(const QSize& size)
{
    if (size != IconPictures::LogoSize)
        return IconPictures::logo(size);
    return drawnOnce(IconPictures::logoName(), [&] { return IconPictures::logo(size); });
}

} // namespace Icons
