#include "IDE/frmMain2.h"

frmMain2::frmMain2(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Taleweave IDE - Release Candidate 1 (Aug 2000)"));
    // 9945 by 6570 twips at 15 twips per pixel.
    resize(9945 / 15, 6570 / 15);
}
