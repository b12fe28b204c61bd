#include "IDE/frmMain2.h"
#include "Platform/Widgets/PromptsWidgets.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taleweave IDE"));
    PromptsWidgets::install();
    frmMain2 w;
    w.show();
    // A file named on the command line opens at once, as a file association would open it.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        w.openAdventureFile(args.at(1));
    return app.exec();
}
