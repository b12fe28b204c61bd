// File → "Release for Web…": asks for the folder, writes the release there and says where it
// went; a refused folder or a missing runtime gets a box that says why, and nothing is written.

#include "IDE/frmMain2.h"
#include "IdeFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

using namespace Prompts;

// Each test gets a fresh session and a runtime script of its own, and the path of that script goes
// into TALEWEAVE_WEB_RUNTIME. The script holds one line so that it is not empty. The "no runtime"
// case removes this file while the variable still names it, and the release must then say that the
// web runtime is not built.
class TestReleaseWeb : public QObject {
    Q_OBJECT
    IdeTest::Session session;
    QString runtime;

private slots:
    void init()
    {
        session.init();
        runtime = session.fresh(QStringLiteral("runtime%1.js"));
        QFile f(runtime);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("TaleweaveHost.attach({});\n");
        qputenv("TALEWEAVE_WEB_RUNTIME", runtime.toUtf8());
    }
    void cleanup()
    {
        // The variable is unset before the session is cleaned up, so no later test inherits a path
        // to a runtime that is gone.
        qunsetenv("TALEWEAVE_WEB_RUNTIME");
        session.cleanup();
    }

    // With no adventure open the item is there, with F as its mnemonic, but disabled.
    void menuItem()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        QCOMPARE(w.action("mnuReleaseWeb")->text(), QStringLiteral("Release &for Web…"));
        QVERIFY(!w.action("mnuReleaseWeb")->isEnabled()); // nothing to release yet
    }

    // The chosen folder name comes fresh from the session and is not created beforehand, so the
    // release itself must make it. prompts.clear() drops whatever opening the window showed, so
    // shown() holds only this release's prompts: the folder prompt, answered by the queued text,
    // and then the closing message.
    void releasesIntoTheChosenFolder()
    {
        IdeTest::OpenWindow fx(session.seeded({QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'A hut.')")}));
        auto& [prompts, w] = fx;
        QVERIFY(w.action("mnuReleaseWeb")->isEnabled());
        const QString folder = session.fresh(QStringLiteral("web%1"));
        prompts.clear();
        prompts.queueText(folder);
        w.action("mnuReleaseWeb")->trigger();
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown()[0].kind, Shown::File);
        QCOMPARE(prompts.shown()[0].title, QStringLiteral("Release for Web"));
        QCOMPARE(prompts.shown()[1].kind, Shown::Message);
        QVERIFY2(prompts.shown()[1].text.startsWith(QStringLiteral("Released to ")), qPrintable(prompts.shown()[1].text));
        // Files are sorted by name. Exactly these six must be there, with nothing more and nothing
        // missing.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("adventure.json"), QStringLiteral("icon.png"), QStringLiteral("index.html"),
                              QStringLiteral("page.css"), QStringLiteral("page.js"), QStringLiteral("taleweave-web.js")}));
        QFile json(QDir(folder).filePath(QStringLiteral("adventure.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        // The seeded location text shows up, quoted, in the adventure data, so the release carries
        // the open adventure and not an empty one.
        QVERIFY(json.readAll().contains("\"A hut.\""));
    }

    // When folderIsAFile is true, an empty file sits at the chosen path. When it is false, the
    // folder is free but the runtime script is removed.
    void refusedWithABox_data()
    {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::addColumn<QString>("says");
        QTest::newRow("a file") << true << "is a file, not a folder";
        QTest::newRow("no runtime") << false << "The web runtime is not built";
    }

    void refusedWithABox()
    {
        QFETCH(bool, folderIsAFile);
        QFETCH(QString, says);
        IdeTest::OpenWindow fx(session.seeded());
        auto& [prompts, w] = fx;
        const QString folder = session.fresh(QStringLiteral("web%1"));
        if (folderIsAFile) {
            QFile f(folder);
            // Opening for writing creates the empty file, and it is closed when f leaves the
            // block.
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QFile::remove(runtime));
        }
        prompts.clear();
        prompts.queueText(folder);
        w.action("mnuReleaseWeb")->trigger();
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown()[1].icon, Icon::Exclamation);
        QVERIFY2(prompts.shown()[1].text.contains(says), qPrintable(prompts.shown()[1].text));
        // In both rows the path is still not a folder afterwards. It stays a plain file in the
        // first row, and nothing is created in the second, so no partial release was written.
        QCOMPARE(QFileInfo(folder).isDir(), false);
    }

    // A file of the release that would take the place of the adventure (the adventure under
    // that name, a link or a hard link to it) stops the release: nothing is written.
    void neverWritesOverTheAdventure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("via");
        QTest::newRow("itself") << "page.js" << "itself";
        QTest::newRow("a link") << "index.html" << "link";
        QTest::newRow("a hard link") << "adventure.json" << "hard link";
    }
    void neverWritesOverTheAdventure()
    {
        QFETCH(QString, name);
        QFETCH(QString, via);
        const QString folder = session.fresh(QStringLiteral("web%1"));
        QVERIFY(QDir().mkpath(folder));
        const QString place = QDir(folder).filePath(name);
        // For "itself" the adventure is seeded right at the release file name inside the folder.
        // Otherwise it is seeded elsewhere, and a symbolic link (QFile::link) or a hard link
        // (POSIX link, which gives 0 on success) is put at that name.
        const QString adventure = via == QLatin1String("itself") ? IdeTest::seededAdventure(place) : session.seeded();
        if (via == QLatin1String("link"))
            QVERIFY(QFile::link(adventure, place));
        else if (via == QLatin1String("hard link"))
            QCOMPARE(::link(QFile::encodeName(adventure).constData(), QFile::encodeName(place).constData()), 0);
        IdeTest::OpenWindow fx(adventure);
        auto& [prompts, w] = fx;
        QFile f(adventure);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The adventure's bytes are read before the release and compared afterwards to show that
        // it was left untouched. Closing f lets it be reopened later for that comparison.
        const QByteArray before = f.readAll();
        f.close();
        prompts.clear();
        prompts.queueText(folder);
        w.action("mnuReleaseWeb")->trigger();
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown()[1].icon, Icon::Exclamation);
        QCOMPARE(prompts.shown()[1].text, QDir::toNativeSeparators(place)
                                              + QStringLiteral(" is the adventure itself, which is never written over; "
                                                               "nothing was released. Please choose another folder."));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Hidden entries are counted too, and the folder must hold only the one entry that was
        // placed there, so no other release file was written beside it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
    }

    // Cancelling the folder prompt leaves it as the only prompt: no message follows and nothing is
    // released.
    void cancelledAsksNothingMore()
    {
        IdeTest::OpenWindow fx(session.seeded());
        auto& [prompts, w] = fx;
        prompts.clear();
        prompts.queueCancel();
        w.action("mnuReleaseWeb")->trigger();
        QCOMPARE(prompts.shown().size(), 1);
    }
};

QTEST_MAIN(TestReleaseWeb)
#include "tst_releaseweb.moc"
