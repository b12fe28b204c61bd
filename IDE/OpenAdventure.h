#pragma once
// The one adventure the main window has open: its path, its connection and whether it is
// open. The main window owns it; the editors get its connection through EditRecord and
// NewRecord and use that one alone.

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

    // `cn`, already open on `path`, becomes the open adventure; the previous one closes.
    void open(ConnectionPtr cn, const QString& path);
    // Closes the connection and opens sAdventureFile again (after an import wrote it on a
    // connection of its own). Throws when the file does not open; it stays closed then.
    void reopen();
    // Closes the connection; the path stays named.
    void close();
    // After a failed open: names the adventure that is still open, or none.
    void keepNamingOpenOne();

private:
    ConnectionPtr m_cn;
};
