#pragma once
// Where the main window's panels go for a given window size, in twips. Each step stands
// alone: a step whose result would be a negative width or height is skipped, and the panel
// keeps what it had.

#include <QRect>

struct MainLayout {
    // Inputs: the window's inner size, the two panel switches, and the band's design.
    int scaleWidth = 0;
    int scaleHeight = 0;
    bool buttonBarShown = true;
    bool treeShown = true;
    int buttonBarWidth = 1515;
    int lblfrontWidth = 0;

    // The panels; their present places go in, the new ones come out.
    QRect lblback{0, 360, 0, 555};
    QRect lblfront{0, 480, 0, 0};
    QRect imgCat{0, 440, 480, 480};
    QRect picTvw{0, 0, 2190, 0};
    QRect grdMain;
    QRect picMain;

    void apply();
};

// Where a logo of the given size sits in a panel (pixels): centred, and never above or left
// of (1, 1).
QPoint logoPosition(const QSize& panel, const QSize& logo);
