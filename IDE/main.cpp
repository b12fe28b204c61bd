#include "IDE/frmMain2.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taleweave IDE"));
    frmMain2 w;
    w.show();
    return app.exec();
}
