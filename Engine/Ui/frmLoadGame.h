#pragma once
// The saved-game chooser.

#include <QDialog>

class Connection;
class QListWidget;
class QPushButton;

class frmLoadGame : public QDialog {
    Q_OBJECT
public:
    explicit frmLoadGame(Connection* cn, QWidget* parent = nullptr);
};
