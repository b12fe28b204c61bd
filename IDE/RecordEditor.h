#pragma once
// What the main window needs of a record editor window. Each of the eight editors implements
// it; the main window makes them through its editor factory and talks to them only here.

#include "Platform/Database/Connection.h"

#include <QString>

class QWidget;

class RecordEditor {
public:
    virtual ~RecordEditor() = default;

    // The editor's window (shown modeless by EditRecord and NewRecord).
    virtual QWidget* window() = 0;

    // The editor key of the window's kind ("Cat1-" to "Cat8-"), set by the main window right
    // after making the window and before EditRecord or NewRecord; the editor never changes it.
    QString Key;

    // Opens the row on which `rs` stands; `rs` is the grid's recordset and is neither moved nor
    // closed: the editor works on a clone of it.
    virtual void EditRecord(ConnectionPtr& cn, Recordset& rs) = 0;
    // Opens an empty editor for a new row of the kind's table.
    virtual void NewRecord(ConnectionPtr& cn, Recordset& rs) = 0;
};
