/*
 * Computes the main window's panel rectangles in one pass, each step reading what earlier steps
 * left: the header band places the tree's top, the tree's left and width place the grid, and
 * picMain copies the grid.
 */
#include "IDE/MainLayout.h"

#include <QSize>

void MainLayout::apply()
{
    // 2. The tree panel starts below the header band.
    picTvw.moveTop(lblback.top() + lblback.height() + 60);
    // 3. Left margin.
    const int m = buttonBarShown ? buttonBarWidth : 0;
    // 4. Header band.
    if (scaleWidth - m >= 0) {
        lblback.moveLeft(m);
        lblback.setWidth(scaleWidth - m);
    }
    // 5.
    int x = m + 60;
    picTvw.moveLeft(x);
    lblfront.moveLeft(x);
    // 6.
    if (treeShown)
        x = picTvw.left() + picTvw.width() + 60;
    // 7. The kind icon near the right edge, never over the caption.
    int y = scaleWidth - 650;
    // With scaleWidth 9000, button bar shown and lblfrontWidth 3000, the caption ends at 1575 +
    // 3000 + 60 = 4635, below 9000 - 650 = 8350, so the icon goes to 8350.
    if (lblfront.left() + lblfrontWidth + 60 > y)
        y = lblfront.left() + lblfrontWidth + 60;
    imgCat.moveLeft(y);
    // 8.
    if (scaleHeight - picTvw.top() - 60 >= 0)
        picTvw.setHeight(scaleHeight - picTvw.top() - 60);
    // 9.
    const int gridWidth = scaleWidth - x - 30;
    const int gridHeight = scaleHeight - picTvw.top() - 60;
    if (gridWidth >= 0 && gridHeight >= 0)
        grdMain = QRect(x, picTvw.top(), gridWidth, gridHeight);
    // 10.
    picMain = grdMain;
}

QPoint logoPosition(const QSize& panel, const QSize& logo)
{
    // For a 100 by 80 panel and a 320 by 200 logo, the negative offsets clamp to (1, 1).
    return {qMax(1, (panel.width() - logo.width()) / 2), qMax(1, (panel.height() - logo.height()) / 2)};
}
