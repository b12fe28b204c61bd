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
    return app.exec();
}
