#pragma once
// The windows' design font, Tahoma, where it is installed, else the program's own font.
// Asked for while missing, Tahoma makes Qt search fontconfig for a stand-in: that search was a
// fifth of the main window's header at start, and the stand-in it finds is the usual sans.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

inline QFont designFont(qreal pointSize)
{
    static const bool installed = QFontDatabase::hasFamily(QStringLiteral("Tahoma"));
    QFont f = installed ? QFont(QStringLiteral("Tahoma")) : QApplication::font();
    f.setPointSizeF(pointSize);
    return f;
}
