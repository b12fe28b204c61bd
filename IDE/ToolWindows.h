#pragma once
// What the main window needs of the listing import and verify tools: windows it makes, shows
// and calls. The tools plug in through the factories; with none set, their commands do nothing.

#include "Platform/Database/Connection.h"

#include <QString>
#include <functional>

class QWidget;

class ImportWindow {
public:
    virtual ~ImportWindow() = default;
    virtual QWidget* window() = 0;
    // Empties the adventure's tables (the saved games stay) and reads the listing into them
    // through `cn`; runs to its end before it returns and leaves `cn` open.
    virtual void Import(ConnectionPtr& cn, const QString& sFilename) = 0;
};

class VerifyWindow {
public:
    virtual ~VerifyWindow() = default;
    virtual QWidget* window() = 0;
    // Checks the adventure and logs its findings; an empty path closes the window at once.
    virtual void VerifyAdventure(ConnectionPtr& cn, const QString& sDBname) = 0;
    // Asked with the table and rowid of a finding double-clicked in the log.
    std::function<void(const QString& table, qint64 rowid)> openRecord;
};

// What the listing-tool dialog may ask of the main window once the tool has ended well.
class DecompileHost {
public:
    // The main window's own import command, with its questions and its file dialog; returns
    // in every case.
    virtual void mnuImport_Click() = 0;
    // After an import, asked or not: the commands that need an adventure follow whether one
    // is open now.
    virtual void enableAdventureCommands() = 0;
    // The file of the adventure open in the main window, which the listing never replaces;
    // empty while none is open.
    virtual QString openAdventureFile() const { return {}; }

protected:
    ~DecompileHost() = default;
};

// What the map window may ask of the main window.
class MapHost {
public:
    // Opens the location editor on the Locations row with this rowid.
    virtual void editLocation(qint64 rowid) = 0;

protected:
    ~MapHost() = default;
};

class MapWindow {
public:
    virtual ~MapWindow() = default;
    virtual QWidget* window() = 0;
    // Draws the adventure open on `cn` and brings the window forward. The window keeps no
    // hold on the connection: once it has closed, redraws show nothing.
    virtual void showMap(const ConnectionPtr& cn) = 0;
    // Reads the adventure again and draws it where the view stands.
    virtual void redraw() = 0;
};

struct ToolWindows {
    std::function<ImportWindow*()> makeImporter;
    std::function<VerifyWindow*()> makeVerifier;
    // The dialog is its own window, without an owner; it reaches the main window only
    // through `host`.
    std::function<QWidget*(DecompileHost& host)> makeDecompileDialog;
    // The map window, owned by `parent`; it reaches the main window only through `host`.
    std::function<MapWindow*(MapHost& host, QWidget* parent)> makeMap;
};
