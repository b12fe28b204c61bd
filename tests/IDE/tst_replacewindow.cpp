// "Replace..." in the Find in Adventure window: the preview of every change with its tick box,
// a backup before anything is written, the ticked changes written and counted, the grid read
// afresh, a failed backup stopping it with nothing changed, and long lists bounded.

#include "Common/Format/Backups.h"
#include "IDE/Tools/frmFind.h"
#include "IDE/Tools/frmReplace.h"
#include "IDE/frmMain2.h"
#include "IDE/RecordsetModel.h"
#include "IdeFixture.h"
#include "IdeTestSupport.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/BackupFaults.h"
#include "Support/StatementFaults.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>
#include <optional>

using namespace Prompts;

class TestReplaceWindow : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // "cellar" appears as a whole word in location 1, in message 4 and, capitalised, in message 5,
    // which gives three case-insensitive matches. The exit "d 1" on location 0 is what the
    // overflow test replaces.
    QString adventure()
    {
        return session.seeded(
            {QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A hall.', 'd 1')"),
             QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'A damp cellar.', 'u 0')"),
             QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (4, 'The cellar door creaks.')"),
             QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (5, 'Cellar!')"),
             QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (0, '', 'at 1 message 5')")});
    }

    // The finder is opened through the menu, like a user would. A null result is passed back for
    // the caller's QVERIFY. Matching is set to ignore case and to take whole words only.
    static frmFind* finderFor(frmMain2& w, const QString& text, const QString& replacement)
    {
        w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
        auto* finder = w.findChild<frmFind*>();
        if (finder) {
            finder->txtFind->setText(text);
            finder->txtReplace->setText(replacement);
            finder->chkMatchCase->setChecked(false);
            finder->chkWholeWord->setChecked(true);
        }
        return finder;
    }

    // A single value of the query is read through the window's open connection and given back as
    // text.
    static QString value(frmMain2& w, const QString& sql) { return w.adventure().connection()->scalar(sql).toString(); }

    // Every cell of the main grid is checked for an exact match, which tells whether the grid has
    // been read afresh after a write.
    static bool gridShows(frmMain2& w, const QString& text)
    {
        const RecordsetModel* m = w.gridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->data(m->index(r, c)).toString() == text)
                    return true;
        return false;
    }

    // The first message box with this title is found, or null if none was shown.
    static const Shown* boxTitled(const ScriptedPrompts& prompts, const QString& title)
    {
        for (const Shown& s : prompts.shown())
            if (s.kind == Shown::Message && s.title == title)
                return &s;
        return nullptr;
    }

private slots:
    void init() { session.init(); }
    void cleanup() { session.cleanup(); }

    void replaceWritesTheTicked()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        QVERIFY(gridShows(w, QStringLiteral("A damp cellar.")));
        frmFind* finder = finderFor(w, QStringLiteral("cellar"), QStringLiteral("vault"));
        QVERIFY(finder);
        QStringList listed;
        int tickedAtFirst = 0;
        // The queued action runs on the preview dialog when it opens. Its columns are table, id,
        // field, before and after.
        prompts.queueAct([&](QDialog& d) {
            auto& preview = static_cast<frmReplace&>(d);
            for (int i = 0; i < preview.lstChanges->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = preview.lstChanges->topLevelItem(i);
                QStringList cells;
                for (int c = 0; c < preview.lstChanges->columnCount(); ++c)
                    cells << item->text(c);
                listed << cells.join(u'|');
                tickedAtFirst += item->checkState(0) == Qt::Checked;
            }
            // The second message is left as it is.
            preview.lstChanges->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            // Of the three changes, the one at row 2 is message 5. Its replacement is "vault!" in
            // lower case, because the matched text's case is not carried over.
            preview.cmdReplace->click();
        });
        finder->cmdReplace->click();
        QCOMPARE(listed, (QStringList{"Locations|1|Description|A damp cellar.|A damp vault.",
                                      "Messages|4|Message|The cellar door creaks.|The vault door creaks.",
                                      "Messages|5|Message|Cellar!|vault!"}));
        // Every change starts ticked, so three were ticked before one was cleared and two were
        // then written.
        QCOMPARE(tickedAtFirst, 3);
        // No queued action is left, so the preview really was shown and handled.
        QCOMPARE(prompts.pending(), 0);
        const Shown* box = boxTitled(prompts, QStringLiteral("Replace"));
        QVERIFY(box);
        QCOMPARE(box->text, QStringLiteral("2 records changed."));
        QCOMPARE(value(w, QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 1")), QStringLiteral("A damp vault."));
        QCOMPARE(value(w, QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 4")),
                 QStringLiteral("The vault door creaks."));
        QCOMPARE(value(w, QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 5")), QStringLiteral("Cellar!"));
        QVERIFY(gridShows(w, QStringLiteral("A damp vault.")));
        // The find list is read afresh: only the match left behind.
        QCOMPARE(finder->lstResults->topLevelItemCount(), 1);

        // The backup was taken first: it holds the texts as they were.
        const QList<Backups::Entry> backups = Backups::list(file);
        QCOMPARE(backups.size(), 1);
        // The backup opens read-only and still holds the old location text, so it was taken before
        // the write. It is closed before the test ends.
        ConnectionPtr old = Connection::openReadOnly(backups[0].path);
        QCOMPARE(old->scalar(QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 1")).toString(),
                 QStringLiteral("A damp cellar."));
        old->Close();
    }

    // An event's new word that a vocabulary change in the list brings can be ticked while that
    // change is ticked; unticking it refuses the event's change, ticking it again brings it
    // back, and the event is written with the word's number.
    void eventWordsFollowTheVocabularyTick()
    {
        IdeTest::OpenWindow fx(session.seeded(
            {QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'lamp')"),
             QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                            "VALUES (9, 'rub', 'lamp', 'ok', 40, 120)")}));
        auto& [prompts, w] = fx;
        frmFind* finder = finderFor(w, QStringLiteral("lamp"), QStringLiteral("lump"));
        QVERIFY(finder);
        QStringList seen;
        prompts.queueAct([&](QDialog& d) {
            auto& preview = static_cast<frmReplace&>(d);
            QTreeWidgetItem* event = nullptr;
            QTreeWidgetItem* vocab = nullptr;
            for (int i = 0; i < preview.lstChanges->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = preview.lstChanges->topLevelItem(i);
                (item->text(0) == QLatin1String("Events") ? event : vocab) = item;
            }
            QVERIFY(event && vocab);
            const auto state = [&] {
                seen << QStringLiteral("%1 %2 %3")
                            .arg(event->text(4), (event->flags() & Qt::ItemIsUserCheckable) ? "can" : "cannot",
                                 event->checkState(0) == Qt::Checked ? "ticked" : "unticked");
            };
            state();
            vocab->setCheckState(0, Qt::Unchecked);
            state();
            // The label is read while both rows are unticked: "0 of 2".
            seen << preview.lblCount->text();
            vocab->setCheckState(0, Qt::Checked);
            state();
            preview.cmdReplace->click();
        });
        finder->cmdReplace->click();
        QCOMPARE(seen, (QStringList{"lump can ticked", "(Not in the vocabulary) cannot unticked",
                                    "0 of 2 change(s) ticked", "lump can ticked"}));
        QCOMPARE(value(w, QStringLiteral("SELECT evt_word2 FROM Events WHERE evt_id = 9")), QStringLiteral("lump"));
        // The event keeps word number 120, the same Words row that is renamed to "lump".
        QCOMPARE(value(w, QStringLiteral("SELECT evt_word2no FROM Events WHERE evt_id = 9")), QStringLiteral("120"));
        QCOMPARE(value(w, QStringLiteral("SELECT wrd_text FROM Words WHERE wrd_id = 120")), QStringLiteral("lump"));
    }

    // Cancel in the preview writes nothing and takes no backup.
    void cancelChangesNothing()
    {
        const QString file = adventure();
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        frmFind* finder = finderFor(w, QStringLiteral("cellar"), QStringLiteral("vault"));
        QVERIFY(finder);
        prompts.queueAct([](QDialog& d) { static_cast<frmReplace&>(d).cmdCancel->click(); });
        finder->cmdReplace->click();
        // No "Replace" box, the location text unchanged and no backup listed all show that nothing
        // happened.
        QVERIFY(!boxTitled(prompts, QStringLiteral("Replace")));
        QCOMPARE(value(w, QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 1")), QStringLiteral("A damp cellar."));
        QVERIFY(Backups::list(file).isEmpty());
    }

    // A change the column cannot hold is listed with its reason and cannot be ticked.
    // A long text shows the change with the text around it, on both sides, the field named
    // as its editor labels it.
    void longTextShowsTheChangeInPlace()
    {
        const QString start = QStringLiteral("Walls of grey stone rise on every side of you here, and ");
        const QString end = QStringLiteral(" drips somewhere in the dark beyond the reach of the lamp.");
        IdeTest::OpenWindow fx(IdeTest::seededAdventure(
            session.fresh(QStringLiteral("long%1.sk")),
            {QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, '%1water%2')").arg(start, end)}));
        auto& [prompts, w] = fx;
        frmFind* finder = finderFor(w, QStringLiteral("water"), QStringLiteral("oil"));
        QVERIFY(finder);
        QStringList cells;
        prompts.queueAct([&](QDialog& d) {
            auto& preview = static_cast<frmReplace&>(d);
            QCOMPARE(preview.lstChanges->headerItem()->text(2), QStringLiteral("Field"));
            QTreeWidgetItem* item = preview.lstChanges->topLevelItem(0);
            // From column 2 on, the cells are field, before and after. Each text keeps 30
            // characters on each side of the change, marked by "..." at both ends.
            for (int c = 2; c < preview.lstChanges->columnCount(); ++c)
                cells << item->text(c);
            preview.cmdCancel->click();
        });
        finder->cmdReplace->click();
        QCOMPARE(cells, (QStringList{QStringLiteral("Description"),
                                     QStringLiteral("...") + start.right(30) + QStringLiteral("water") + end.left(30) + QStringLiteral("..."),
                                     QStringLiteral("...") + start.right(30) + QStringLiteral("oil") + end.left(30) + QStringLiteral("...")}));
    }

    void anOverflowCannotBeTicked()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // "d" matches the exit "d 1" as a whole word. Replacing it with "down" would give "down
        // 1", which is 6 characters and fits.
        frmFind* finder = finderFor(w, QStringLiteral("d"), QStringLiteral("down"));
        QVERIFY(finder);
        bool checkable = true;
        QString after;
        prompts.queueAct([&](QDialog& d) {
            auto& preview = static_cast<frmReplace&>(d);
            for (int i = 0; i < preview.lstChanges->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = preview.lstChanges->topLevelItem(i);
                if (item->text(2) == QLatin1String("Exits 1")) {
                    checkable = item->flags() & Qt::ItemIsUserCheckable;
                    after = item->text(4);
                }
            }
            preview.cmdCancel->click();
        });
        // The replacement is changed before Replace is clicked, so the preview uses the text
        // current at the click. "downwards 1" is 11 characters, past the limit of 8, so that
        // change cannot be ticked.
        finder->txtReplace->setText(QStringLiteral("downwards"));
        finder->cmdReplace->click();
        QVERIFY(!checkable);
        QCOMPARE(after, QStringLiteral("(Longer than 8 characters)"));
        // Cancelling leaves the exit unchanged.
        QCOMPARE(value(w, QStringLiteral("SELECT loc_exit1 FROM Locations WHERE loc_id = 0")), QStringLiteral("d 1"));
    }

    // Past the first 10,000 matches the lists stop and say how many more there are; Replace
    // still changes every one, the unshown ones too, and leaves only what was unticked.
    void longListsAreBoundedAndReplaceChangesAll()
    {
        // The recursive query adds 10,003 messages, ids 101 to 10103, with texts "A crypt, 1" to
        // "A crypt, 10003".
        const QString file = session.seeded(
            {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10003) "
                            "INSERT INTO Messages (msg_id, msg_text) SELECT 100 + i, 'A crypt, ' || i FROM n")});
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        frmFind* finder = finderFor(w, QStringLiteral("crypt"), QStringLiteral("tomb"));
        QVERIFY(finder);
        finder->cmdFind->click();
        QCOMPARE(finder->lstResults->topLevelItemCount(), 10000);
        QCOMPARE(finder->lblCount->text(), QStringLiteral("The first 10,000 matches of 10,003 are shown."));

        int listed = -1;
        QString more, count;
        bool moreShown = false;
        prompts.queueAct([&](QDialog& d) {
            auto& preview = static_cast<frmReplace&>(d);
            listed = preview.lstChanges->topLevelItemCount();
            // The first row listed is message 101, which the query at the end finds unchanged.
            preview.lstChanges->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            more = preview.lblMore->text();
            moreShown = !preview.lblMore->isHidden();
            count = preview.lblCount->text();
            preview.cmdReplace->click();
        });
        finder->cmdReplace->click();
        QCOMPARE(listed, 10000);
        QVERIFY(moreShown);
        QCOMPARE(more, QStringLiteral("The first 10,000 of 10,003 changes are shown; the other 3 will be made too."));
        // 9,999 ticked plus 3 unshown gives the 10,002 changes counted in the box, whose number is
        // written without a thousands separator.
        QCOMPARE(count, QStringLiteral("9,999 of the 10,000 shown ticked, and 3 not shown"));
        const Shown* box = boxTitled(prompts, QStringLiteral("Replace"));
        QVERIFY(box);
        QCOMPARE(box->text, QStringLiteral("10002 records changed."));
        QCOMPARE(value(w, QStringLiteral("SELECT count(*) FROM Messages WHERE msg_text LIKE 'A tomb, %'")), QStringLiteral("10002"));
        QCOMPARE(value(w, QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 101")), QStringLiteral("A crypt, 1"));
        // Message 10103 is one of the three that were never listed, and it was still changed.
        QCOMPARE(value(w, QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 10103")), QStringLiteral("A tomb, 10003"));
        // Afterwards the finder is left with only the unticked message.
        QCOMPARE(finder->lblCount->text(), QStringLiteral("1 match(es)"));
    }

    void aFailedBackupStopsIt_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("a file where the folder should be") << QStringLiteral("file");
        QTest::newRow("the copy fails") << QStringLiteral("vacuum");
    }
    void aFailedBackupStopsIt()
    {
        QFETCH(QString, cause);
        const QString file = adventure();
        // In the "file" row, backups are blocked before the adventure is opened. The bytes of the
        // adventure are taken before that too, for comparison at the end.
        if (cause == QLatin1String("file"))
            QVERIFY(TestSupport::blockBackups(file));
        const QByteArray bytes = TestSupport::fileBytes(file);
        IdeTest::OpenWindow fx(file);
        auto& [prompts, w] = fx;
        frmFind* finder = finderFor(w, QStringLiteral("cellar"), QStringLiteral("vault"));
        QVERIFY(finder);
        prompts.clear();
        prompts.queueAct([](QDialog& d) { static_cast<frmReplace&>(d).cmdReplace->click(); });
        {
            // The fault is made only for the "vacuum" row and is held only within this block, so
            // it makes the VACUUM statements fail during the Replace and nothing after.
            std::optional<TestSupport::StatementFault> fault;
            if (cause == QLatin1String("vacuum"))
                fault.emplace(QStringLiteral("VACUUM"));
            finder->cmdReplace->click();
        }
        const Shown* box = boxTitled(prompts, QStringLiteral("Replace"));
        QVERIFY(box);
        QCOMPARE(box->icon, Icon::Critical);
        QVERIFY2(box->text.endsWith(QStringLiteral("Without a backup nothing was changed.")), qPrintable(box->text));
        QCOMPARE(prompts.shown().size(), 2); // the preview, then the box
        QCOMPARE(value(w, QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 1")), QStringLiteral("A damp cellar."));
        // The adventure is closed before its bytes are compared, and the file must then be exactly
        // as it was before the window opened it.
        w.adventure().close();
        QCOMPARE(TestSupport::fileBytes(file), bytes);
        QVERIFY(Backups::list(file).isEmpty());
    }
};

QTEST_MAIN(TestReplaceWindow)
#include "tst_replacewindow.moc"
