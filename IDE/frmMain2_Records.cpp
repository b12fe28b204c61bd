#include "IDE/frmMain2.h"

// Record commands: being built.
void frmMain2::connectRecordCommands() {}
void frmMain2::ShowRecord(bool) {}
void frmMain2::UnloadForm(const QString&) {}
void frmMain2::OnRecordUpdate(qint32, const QVariant&) {}
void frmMain2::mnuNewRecord_Click() {}
void frmMain2::mnuEditRecord_Click() {}
void frmMain2::mnuDelRecord_Click() {}
void frmMain2::cmdNewRecord_Click() {}
void frmMain2::grdMain_DblClick() {}
bool frmMain2::confirmCloseEditors() { return true; }
