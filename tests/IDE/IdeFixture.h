#pragma once
// The setup the main-window tests share.
//
// A test class keeps one `IdeTest::Session` and calls its init() and cleanup() from its own
// init() and cleanup() slots: each test function then has a settings store of its own and a
// program end that only counts, and leaves no program end and no statement hook behind.
//
// A test function that works on an open adventure starts with
//     IdeTest::OpenWindow fx(adventure());
//     auto& [prompts, w] = fx;
// the scripted prompts and a main window, shown, with the adventure opened as a recent-file
// item opens it.

#include "IdeTestSupport.h"
#include "IDE/frmMain2.h"
#include "Platform/Database/Connection.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"
#include "Support/SeededAdventure.h"

#include <QStringList>
#include <QTemporaryDir>

namespace IdeTest {

class Session {
public:
    QTemporaryDir dir;
    // How often the program was told to end in the current test function.
    int programEnds = 0;

    void init()
    {
        SettingsStore::setInstanceFile(fresh(QStringLiteral("s%1.ini")));
        programEnds = 0;
        ProgramEnd::setHandler([this] { ++programEnds; });
    }

    void cleanup()
    {
        Connection::setStatementHook({});
        ProgramEnd::setHandler({});
    }

    // A path in the folder that no other call gave out: `pattern`'s %1 is a running number.
    QString fresh(const QString& pattern) { return dir.filePath(pattern.arg(++m_serial)); }
    // A new standard adventure there, then `sql` run on it in order; its path.
    QString seeded(const QStringList& sql = {}) { return seededAdventure(fresh(QStringLiteral("a%1.sk")), sql); }

private:
    int m_serial = 0;
};

struct OpenWindow {
    Prompts::ScriptedPrompts prompts;
    frmMain2 w;

    explicit OpenWindow(const QString& adventure)
    {
        w.show();
        openThroughRecent(w, adventure);
    }
};

} // namespace IdeTest
