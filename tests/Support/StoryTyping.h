#pragma once
// Types a line into a story window's input line and presses Enter, as a player does.

#include "Engine/Ui/StoryWindow.h"

#include <QLineEdit>
#include <QTest>

inline void typeLine(StoryWindow& w, const QString& line)
{
    w.txtInput->clear();
    QTest::keyClicks(w.txtInput, line);
    QTest::keyClick(w.txtInput, Qt::Key_Return);
}
