#include "IDE/frmMain2.h"
#include "Platform/Widgets/EarlyFonts.h"
#include "Platform/Widgets/FirstPaint.h"
#include "Platform/Widgets/PromptsWidgets.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    EarlyFonts fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taleweave IDE"));
    // The installed menu entry and icon (packaging/), which the desktop matches windows to.
    QApplication::setDesktopFileName(QStringLiteral("org.example.taleweave.ide"));
    PromptsWidgets::install();
    frmMain2 w;
    FirstPaint::Watcher* painted = FirstPaint::watch(w);
    w.show();
    // Looking the icon up in the icon themes reads every theme's index: it waits for the window.
    painted->whenPainted([] { QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("taleweave"))); });
    // A file named on the command line opens as soon as the window is there, as a file
    // association would open it.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        painted->whenPainted([&w, file = args.at(1)] { w.openAdventureFile(file); });
    return app.exec();
}
