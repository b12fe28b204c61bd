#pragma once
// Taleweave IDE's main window.

#include "IDE/AdventureDatabase.h"

#include <QMainWindow>

class frmMain2 : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain2(QWidget* parent = nullptr);

    AdventureDatabase& database() { return m_db; }

private:
    AdventureDatabase m_db;
};
