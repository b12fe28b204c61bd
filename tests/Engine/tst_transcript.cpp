/*
 * Tests Transcript, which writes a played session to a text file: start opens the file against the
 * session text, writeTurn adds the newest turn, and stop finishes the file. The fixture loads a
 * two-room world with a clear-screen verb and a message containing non-ASCII text, keeps turn
 * history so undo can be tested, and plays one typed line per turn. Tests compare the file, read
 * as UTF-8, with the text expected, and also cover an undone turn, a path that cannot be opened,
 * and a device that fails every write.
 */
#include "EngineFixture.h"
#include "Engine/Transcript.h"

#include <QFile>

namespace {

QStringList world()
{
    // Rooms 1 and 2 are joined north and south; "wipe" clears the screen and then prints message
    // 1; "sing" prints message 2, which has accented and dash characters.
    return {
        "UPDATE Sys SET sys_startlocation = 1",
        "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'Room 1', 'n 2')",
        "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (2, 'Room 2', 's 1')",
        "INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Cleared.')",
        "INSERT INTO Messages (msg_id, msg_text) VALUES (2, 'Caf\u00e9 \u2014 \u00fcber.')",
        "INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'wipe')",
        "INSERT INTO Words (wrd_id, wrd_text) VALUES (121, 'sing')",
        "INSERT INTO Events (evt_id, evt_word1no, evt_word2no, evt_action) VALUES (10, 120, 255, 'cls message 1 done')",
        "INSERT INTO Events (evt_id, evt_word1no, evt_word2no, evt_action) VALUES (11, 121, 255, 'message 2 done')",
    };
}

// A played adventure whose prompt is always "What now?".
struct TranscriptFixture : EngineFixture {
    TranscriptFixture()
    {
        // History is kept so that anUndoneTurnStaysInTheFile can undo a turn.
        engine.keepTurns(TurnHistory::Depth);
        load(world());
    }
    // One turn, written at its end as the window writes it.
    bool turn(Transcript& t, const QString& line)
    {
        host.draws.push_back(0.2);
        type(line);
        // The turn's result is whatever writeTurn returns, which is false when the file write
        // fails.
        return t.writeTurn();
    }
    QString file(const QString& path) const
    {
        QFile f(path);
        // A file that cannot be read gives a text that matches no expected value, so the
        // comparison fails and shows the reason.
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<unreadable>");
        return QString::fromUtf8(f.readAll());
    }
};

} // namespace

class TestTranscript : public QObject {
    Q_OBJECT
private slots:
    void holdsExactlyTheTurnsPlayed_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one move") << QStringList{"n"} << "[n]\nRoom 2\n\nWhat now?\n";
        QTest::newRow("there and back")
            << QStringList{"n", "s"} << "[n]\nRoom 2\n\nWhat now?\n\n[s]\nRoom 1\n\nWhat now?\n";
        QTest::newRow("not understood")
            << QStringList{"xyzzy"} << "[xyzzy]\nI was not able to understand any of that. Please try again.\n\nWhat now?\n";
        QTest::newRow("a clear screen keeps what came before")
            << QStringList{"n", "wipe"} << "[n]\nRoom 2\n\nWhat now?\n\n[wipe]\nCleared.\n\nWhat now?\n";
        QTest::newRow("text beyond ASCII")
            << QStringList{"sing"} << QString::fromUtf8("[sing]\nCaf\u00e9 \u2014 \u00fcber.\n\nWhat now?\n");
    }

    void holdsExactlyTheTurnsPlayed()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        TranscriptFixture fx;
        const QString path = fx.dir.filePath(QStringLiteral("play.txt"));
        Transcript t;
        QVERIFY(t.start(path, fx.engine.sessionText()));
        // Session length when the transcript starts, so the later comparison only uses the text
        // played after it.
        const qsizetype from = fx.engine.sessionText().size();
        for (const QString& line : lines)
            QVERIFY(fx.turn(t, line));
        // Each turn is on the disk as soon as it has been played; its last line break follows
        // with the next turn or the stop.
        QString soFar = expected;
        soFar.chop(1);
        QCOMPARE(fx.file(path), soFar);
        QVERIFY(t.stop());
        QCOMPARE(fx.file(path), expected);
        // The same text as the session's since the start, in plain line breaks.
        QString session = Core::toQString(SessionText::plainLines(fx.engine.sessionText().text().mid(from)));
        // The session slice may begin with line breaks, but the file begins straight with "[n]".
        while (session.startsWith(u'\n'))
            session.remove(0, 1);
        QCOMPARE(fx.file(path), session);
    }

    void anUndoneTurnStaysInTheFile()
    {
        TranscriptFixture fx;
        const QString path = fx.dir.filePath(QStringLiteral("undo.txt"));
        Transcript t;
        QVERIFY(t.start(path, fx.engine.sessionText()));
        QVERIFY(fx.turn(t, QStringLiteral("n")));
        // An undo followed by writeTurn with no new turn adds nothing and removes nothing: the
        // file still holds "[n]" and then the "[sing]" turn.
        QVERIFY(fx.engine.undoTurn());
        QVERIFY(t.writeTurn());
        QVERIFY(fx.turn(t, QStringLiteral("sing")));
        QVERIFY(t.stop());
        QCOMPARE(fx.file(path),
                 QString::fromUtf8("[n]\nRoom 2\n\nWhat now?\n\n[sing]\nCaf\u00e9 \u2014 \u00fcber.\n\nWhat now?\n"));
    }

    void aFileThatCannotBeOpened()
    {
        TranscriptFixture fx;
        Transcript t;
        // The folder does not exist, so start fails, the transcript stays inactive with an error
        // text, and writeTurn refuses.
        QVERIFY(!t.start(fx.dir.filePath(QStringLiteral("no such folder/play.txt")), fx.engine.sessionText()));
        QVERIFY(!t.isActive());
        QVERIFY(!t.errorString().isEmpty());
        QVERIFY(!t.writeTurn());
    }

    void aFailedWriteStopsTheTranscriptAndPlayGoesOn()
    {
        // /dev/full opens but fails every write because it has no space left; the test is skipped
        // on systems without it.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("needs /dev/full");
        TranscriptFixture fx;
        Transcript t;
        QVERIFY(t.start(QStringLiteral("/dev/full"), fx.engine.sessionText()));
        // The write fails, yet the move itself has happened: the location is already 2 and the
        // next line still moves back to room 1.
        QVERIFY(!fx.turn(t, QStringLiteral("n")));
        QVERIFY(!t.isActive());
        QVERIFY(!t.errorString().isEmpty());
        QCOMPARE(fx.engine.lCurrentLocation, 2);
        fx.type(QStringLiteral("s"));
        QCOMPARE(fx.engine.lCurrentLocation, 1);
        // stop still succeeds after a transcript that ended because a write failed.
        QVERIFY(t.stop());
    }
};

QTEST_MAIN(TestTranscript)
#include "tst_transcript.moc"
