#pragma once
// The one adventure the main window has open: its path, its connection and whether it is
// open. The main window owns it; the editors get its connection through EditRecord and
// NewRecord and use that one alone.

#include "Common/Format/EditHistory.h"
#include "Platform/Database/Connection.h"

#include <QString>

class OpenAdventure {
public:
    OpenAdventure() = default;
    OpenAdventure(const OpenAdventure&) = delete;
    OpenAdventure& operator=(const OpenAdventure&) = delete;
    ~OpenAdventure();

    // The adventure the window names: the open one's full path, "" while none is open. While
    // the window opens another it names the file asked for (see frmMain2::LoadAdventureDatabase),
    // and keepNamingOpenOne() puts it back when that fails.
    QString sAdventureFile;

    // The connection to the open adventure; null while none was opened.
    ConnectionPtr& connection() { return m_cn; }
    const ConnectionPtr& connection() const { return m_cn; }
    // A connection is open on the adventure.
    bool isOpen() const { return m_cn && m_cn->isOpen(); }
    // The connection text of the open adventure (it carries no password).
    QString sConnect() const;

    // `cn`, already open on `path`, becomes the open adventure; the previous one closes. The
    // history goes with it: its steps stay only when `cn` is on the same file, unchanged since.
    void open(ConnectionPtr cn, const QString& path);
    // Closes the connection and opens sAdventureFile again (after an import wrote it on a
    // connection of its own). Throws when the file does not open; it stays closed then. The
    // history keeps its steps when the file is as the history left it.
    void reopen();
    // Closes the connection; the path stays named, and the history its steps, for a reopen.
    void close();

    // The author's changes to the open adventure that Edit > Undo and Redo step through.
    EditHistory& history() { return m_history; }
    const EditHistory& history() const { return m_history; }

    // While a command puts another file in place of the open adventure (a backup restored, an
    // adventure made from a text over it), open() and reopen() leave the history as it is, so
    // that the command then records the replacement after the steps before it
    // (EditHistory::recordReplacement) instead of the history starting afresh.
    class Replacing {
    public:
        explicit Replacing(OpenAdventure& adventure) : m_adventure(adventure) { m_adventure.m_replacing = true; }
        ~Replacing() { m_adventure.m_replacing = false; }
        Replacing(const Replacing&) = delete;
        Replacing& operator=(const Replacing&) = delete;

    private:
        OpenAdventure& m_adventure;
    };
    // After a failed open: names the adventure that is still open, or none.
    void keepNamingOpenOne();

private:
    ConnectionPtr m_cn;
    EditHistory m_history;
    bool m_replacing = false;
};
