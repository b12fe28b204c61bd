#include "Platform/Widgets/PromptsWidgets.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taleweave"));
    PromptsWidgets::install();
    // The story window arrives with the engine; until then the player shows an empty frame.
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Taleweave"));
    w.resize(640, 480);
    w.show();
    return app.exec();
}
