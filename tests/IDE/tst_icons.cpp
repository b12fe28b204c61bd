/*
 * Checks that every picture the IDE shows matches what the IconPictures drawing code produces,
 * that the build embedded a ".argb" copy of each, and that the packed byte format round-trips and
 * rejects malformed input. The data function lists the logo, every toolbar key and each kind at 16
 * and 32 pixels. For each row, the test function looks up the resource by name, requires a
 * non-null drawing and compares pixels. Further tests cover sizes drawn on request, the clamping
 * of a kind index, unpacking from an unaligned buffer and which names byName accepts.
 */
#include "IDE/IconPictures.h"
#include "IDE/Icons.h"

#include <QResource>
#include <QTest>

// The IDE shows the copies of its pictures that the build drew: they must be there, and be
// what the drawing code draws; other sizes are drawn when asked.
class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void builtCopiesAreWhatIsDrawn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("drawn");
        QTest::addColumn<QImage>("shown");
        QTest::newRow("logo") << IconPictures::logoName() << IconPictures::logo(IconPictures::LogoSize).toImage()
                              << Icons::logo().toImage();
        // Every key the drawing code has: one missing from the build's list is drawn at start.
        const QStringList keys = IconPictures::toolbarKeys();
        // Pins the toolbar key list at six, so adding or removing a key forces this test to change
        // with it.
        QCOMPARE(keys.size(), 6);
        for (const QString& k : keys)
            QTest::addRow("toolbar %s", qPrintable(k)) << IconPictures::toolbarName(k) << IconPictures::toolbar(k).toImage()
                                                       << Icons::toolbar(k).pixmap(IconPictures::ToolbarSize).toImage();
        // Each kind index from 0 to KindCount-1 gives two rows, at 16 and 32 pixels: only those
        // two sizes are expected to have built copies.
        for (int kind = 0; kind < IconPictures::KindCount; ++kind)
            for (int size : {16, 32})
                QTest::addRow("kind %d at %d", kind, size)
                    << IconPictures::kindName(kind, size) << IconPictures::kind(kind, size).toImage()
                    << Icons::kind(kind, size).toImage();
    }
    void builtCopiesAreWhatIsDrawn()
    {
        QFETCH(QString, name);
        QFETCH(QImage, drawn);
        QFETCH(QImage, shown);
        QVERIFY2(QResource(QStringLiteral(":/pictures/") + name + QStringLiteral(".argb")).isValid(),
                 "the build drew no copy");
        QVERIFY(!drawn.isNull());
        // Both sides are converted to the same premultiplied format so that a difference in
        // storage format alone cannot fail the comparison.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void otherSizesAreDrawn()
    {
        // 24 pixels is not a built size, so this kind has to be drawn on demand at exactly the
        // size asked.
        QCOMPARE(Icons::kind(3, 24).size(), QSize(24, 24));
        QCOMPARE(Icons::logo(QSize(192, 120)).size(), QSize(192, 120));
        // An unknown toolbar key yields a null icon rather than a placeholder picture.
        QVERIFY(Icons::toolbar(QStringLiteral("no such key")).isNull());
        // An index out of range has always been clamped.
        QCOMPARE(Icons::kind(42, 16).toImage(), Icons::kind(9, 16).toImage());
    }

    void packedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(10, 20, 30, 128));
        const QByteArray good = IconPictures::packed(picture);
        QTest::newRow("as packed") << good << true;
        QTest::newRow("empty") << QByteArray() << false;
        // The first eight bytes alone, with no pixel data after them, must be refused.
        QTest::newRow("header only") << good.left(8) << false;
        QTest::newRow("one byte short") << good.chopped(1) << false;
        QTest::newRow("one byte more") << good + 'x' << false;
        // Replacing the first four bytes keeps the length intact, so only the leading tag differs
        // from the good bytes.
        QTest::newRow("another magic") << QByteArray("PNG!") + good.mid(4) << false;
        QByteArray wide = good;
        wide[4] = char(0xff); // claims 255 pixels a row
        QTest::newRow("size beyond its bytes") << wide << false;
        QByteArray none = good;
        // Byte 4 is the byte the previous row sets to claim a wider row; a zero there must also
        // make the data invalid.
        none[4] = 0;
        QTest::newRow("no width") << none << false;
    }
    void packedBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const QImage image = IconPictures::unpacked(bytes);
        QCOMPARE(!image.isNull(), valid);
        if (valid) {
            QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(10, 20, 30, 128));
            QCOMPARE(image, picture);
        }
    }

    void unalignedBytesAreCopied()
    {
        QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        const QByteArray bytes = IconPictures::packed(picture);
        QByteArray shifted(1, '\0');
        shifted += bytes;
        // fromRawData starts one byte into the buffer without copying, so unpacked sees pixel data
        // at an odd address and must still produce the same picture.
        const QImage image = IconPictures::unpacked(QByteArray::fromRawData(shifted.constData() + 1, bytes.size()));
        QCOMPARE(image, picture);
    }

    void namesAreDrawnByName()
    {
        // A name of the form kind-<index>-<size> draws the same picture as kind(index, size).
        QCOMPARE(IconPictures::byName(QStringLiteral("kind-3-32")).toImage(), IconPictures::kind(3, 32).toImage());
        QVERIFY(IconPictures::byName(QStringLiteral("toolbar-nothing")).isNull());
        // An index of 12, a size of 2 and a file-style name must each yield a null pixmap, not a
        // fallback picture.
        QVERIFY(IconPictures::byName(QStringLiteral("kind-12-32")).isNull());
        QVERIFY(IconPictures::byName(QStringLiteral("kind-3-2")).isNull());
        QVERIFY(IconPictures::byName(QStringLiteral("logo.png")).isNull());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
