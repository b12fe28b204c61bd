#include "IDE/frmMain2.h"
#include "Platform/Widgets/PromptsWidgets.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taleweave IDE"));
    // The installed menu entry and icon (packaging/), which the desktop matches windows to.
    QApplication::setDesktopFileName(QStringLiteral("org.example.taleweave.ide"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("taleweave")));
    PromptsWidgets::install();
    frmMain2 w;
    w.show();
    // A file named on the command line opens at once, as a file association would open it.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        w.openAdventureFile(args.at(1));
    return app.exec();
}
