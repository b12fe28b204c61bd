// The floor of the start-up benchmark: a Qt window with one line of text and a menu, started
// and painted as the programs are.
#include "Platform/Widgets/FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("&File"));
    w.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    w.resize(663, 438);
    FirstPaint::watch(w);
    w.show();
    return app.exec();
}
