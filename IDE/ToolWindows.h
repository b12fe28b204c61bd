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
};

struct ToolWindows {
    std::function<ImportWindow*()> makeImporter;
    std::function<VerifyWindow*()> makeVerifier;
    std::function<QWidget*()> makeDecompileDialog;
};
