#include "Engine/Ui/frmLoadGame.h"

frmLoadGame::frmLoadGame(Connection* cn, QWidget* parent) : QDialog(parent)
{
    (void)cn;
}
