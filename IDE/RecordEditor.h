#pragma once
// What the main window needs of a record editor window. Each of the eight editors implements
// it; the main window makes them through its editor factory and talks to them only here.
//
// Lifetime: the editor lives as long as its window (it is the window, or the window owns it).
// The factory should parent the window to the main window (as a Qt::Window), so that no editor
// outlives the adventure it works on. An editor that has no window is deleted by the main
// window.
//
// Talking back: the factory hands each editor an EditorHost, and that is all an editor knows of
// the main window. After a save the editor calls the host's OnRecordUpdate(kind, bookmark) (the
// bookmark is the saved row's rowid, or a null QVariant for a row it added); whenever its window
// unloads, for whatever reason (OK after a save, Cancel, the window closed), it calls
// Unloaded().

#include "IDE/EditorHost.h"
#include "Platform/Database/Connection.h"

#include <QString>
#include <utility>

class QWidget;

class RecordEditor {
public:
    // An editor that goes without having reported its unload reports it now, so that its
    // registration never outlives it.
    virtual ~RecordEditor() { Unloaded(); }

    // The editor's window (shown modeless by EditRecord and NewRecord).
    virtual QWidget* window() = 0;

    // The editor key of the window's kind ("Cat1-" to "Cat8-"), set by the main window right
    // after making the window and before EditRecord or NewRecord; the editor never changes it.
    QString Key;

    // Opens the row on which `rs` stands; `rs` is the grid's recordset and is neither moved nor
    // closed: the editor works on a clone of it and keeps the row's bookmark. `cn` is the
    // connection of the open adventure; the editor reads and writes through it alone.
    virtual void EditRecord(ConnectionPtr& cn, Recordset& rs) = 0;
    // Opens an empty editor for a new row of the kind's table.
    virtual void NewRecord(ConnectionPtr& cn, Recordset& rs) = 0;

    // Whether the window holds changes that were not saved.
    virtual bool hasChanges() const { return false; }
    // Before the window goes for a reason of the main window's (the program quits): asks
    // "Save changes to Location 1?" under `title` when it holds changes. Yes saves and closes
    // (a save that fails keeps the window open), No closes it without saving, Cancel keeps it.
    // True when the window closed or holds nothing to lose; an editor without changes stays
    // open, to go with the program.
    virtual bool mayClose(const QString& title)
    {
        (void)title;
        return true;
    }
    // Closes the window without asking, dropping its changes: the author was asked already.
    virtual void discardAndClose() {}

    // Reports the window's unload to the host that registered it. Only the first call counts, so
    // an editor may call it from its close and again from its destructor without harm.
    void Unloaded()
    {
        if (EditorHost* host = std::exchange(m_host, nullptr))
            host->editorUnloaded(*this);
    }

    // Set by the host when it registers the window (what Unloaded() reports to), and cleared by
    // a host that goes first. The report may come from this base's destructor: the host then
    // uses only the editor's address, to find its registration.
    void setHost(EditorHost* host) { m_host = host; }

private:
    EditorHost* m_host = nullptr;
};
