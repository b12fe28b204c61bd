// Draws the IDE's pictures at the sizes its main window shows, once, when it is built: the IDE
// loads these copies in place of drawing them as it starts.
//   render-pictures OUTDIR NAME...   NAME: kind-3-32, toolbar-open, logo (writes OUTDIR/NAME.argb)
#include "IDE/IconPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    // It draws into pixmaps only; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: render-pictures OUTDIR NAME...\n", stderr);
        return 2;
    }
    const QDir out(args.at(1));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "render-pictures: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    for (const QString& name : args.mid(2)) {
        const QPixmap pm = IconPictures::byName(name);
        if (pm.isNull()) {
            std::fprintf(stderr, "render-pictures: no picture is named %s\n", qPrintable(name));
            return 2;
        }
        QSaveFile file(out.filePath(name + QStringLiteral(".argb")));
        const QByteArray bytes = IconPictures::packed(pm.toImage());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            std::fprintf(stderr, "render-pictures: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
