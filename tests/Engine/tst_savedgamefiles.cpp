/*
 * Qt Test cases for saved games: the adventure fingerprint, export to and import from JSON files,
 * and how an adventure that cannot be written keeps its saved games in a per-user SQLite file.
 * Each test builds adventures from SQL statements through EngineFixture and drives the engine
 * through Game. Game queues answers into the prompt stub before calling SaveGame, LoadGame or the
 * export and import commands, so every answer must be queued before the call that asks for it.
 * Tests then check the boxes shown, the output since a mark, the stored names and the bytes of the
 * files involved. A statement hook makes the write probe fail, so read-only play is tested even
 * for the root user.
 */
#include "Engine/DesktopStore.h"
#include "Engine/SavedGameCommands.h"
#include "EngineFixture.h"
#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureFingerprint.h"
#include "Engine/SavedGameFormat.h"
#include "Engine/SavedGameStore.h"
#include "Platform/SettingsStore.h"
#include "Support/StatementFaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <unistd.h>

namespace {

// The base adventure is named 'Castle' with an empty author, and has three locations, two objects
// starting at locations 1 and 2, and one message. Every variant is Castle plus statements appended
// by with(), so it differs from Castle only by those statements.
const QStringList Castle = {
    "UPDATE Sys SET sys_advname = 'Castle', sys_writtenby = ''",
    "INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'A hall')",
    "INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'A cellar')",
    "INSERT INTO Locations (loc_id, loc_desc) VALUES (3, 'A roof')",
    "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a cloak', 'cloa', 1)",
    "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'a key', 'key', 2)",
    "INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Hello')",
};

// sql is taken by value, so the caller's list, usually Castle, stays as it was. For example,
// with(Castle, {x}) is Castle's seven statements followed by x.
QStringList with(QStringList sql, const QStringList& more)
{
    sql << more;
    return sql;
}

// The file is opened read-only, so taking a fingerprint never writes to the adventure under test.
// The connection is released when cn leaves scope.
QString fingerprintOf(const QString& path)
{
    const ConnectionPtr cn = Connection::openReadOnly(path);
    return AdventureFingerprint::of(*cn);
}

// Makes the write probe of every adventure opened meanwhile fail as a file that cannot be
// written does; the root user, whom file permissions do not stop, meets it too.
struct ReadOnlyFiles {
    // The hook is process-wide and replaces any hook already set, so only one ReadOnlyFiles (or
    // hand-set hook) works at a time. Only statements starting "UPDATE TaleweaveFile" throw; every
    // other statement runs normally.
    ReadOnlyFiles()
    {
        Connection::setStatementHook([](const QString& sql) {
            if (sql.startsWith(QLatin1String("UPDATE TaleweaveFile")))
                throw DatabaseError(QStringLiteral("attempt to write a readonly database"), DatabaseError::ReadOnly);
        });
    }
    // The destructor clears the hook rather than restoring an earlier one, so a hook set before
    // this object is lost as well.
    ~ReadOnlyFiles() { Connection::setStatementHook({}); }
};

// An engine playing an adventure, with the per-user files in its own folder.
struct Game : EngineFixture {
    // The per-user settings file goes into the fixture's own folder, so perUserFile lies under
    // dir/settings and no test touches a real user's files. setInstanceFile is static, so when two
    // Game objects live at once, the settings file of the one constructed last is the one in
    // force.
    explicit Game(const EngineSettings& settings = EngineSettings::player()) : EngineFixture(settings)
    {
        SettingsStore::setInstanceFile(dir.filePath("settings/Taleweave.ini"));
    }
    // Resetting the instance file to an empty string keeps one test's settings folder from
    // carrying into the next.
    ~Game() { SettingsStore::setInstanceFile(QString()); }

    // The path is recorded before loading, so file names the adventure even when loading fails. On
    // success the location is set to 1 and every flag to 0, so each test starts from a known
    // position whatever the adventure itself starts with.
    bool play(const QString& path)
    {
        file = path;
        if (!engine.loadAdventure(path))
            return false;
        engine.lCurrentLocation = 1;
        engine.lFlags.fill(0);
        return true;
    }
    // The name is queued as the text that SaveGame's name prompt will take.
    void save(const QString& name)
    {
        prompts.queueText(name);
        engine.SaveGame();
    }
    // The chooser stub picks name. Because LoadGame returns nothing, success is judged by "Game
    // <name> loaded" appearing in the output since the mark. A load declined with No therefore
    // gives false.
    bool restore(const QString& name)
    {
        host.choices = {name};
        const qsizetype m = mark();
        engine.LoadGame();
        return since(m).contains("Game " + name + " loaded");
    }
    // Returns the output path only when the export command reports success, and an empty string
    // otherwise, which is why callers test isEmpty.
    QString exported(const QString& name, const QString& out)
    {
        prompts.queueText(out);
        return SavedGameCommands::exportSavedGame(engine, name) ? out : QString();
    }
    // Only the source path is queued. Tests that need further answers (a new name, Yes or No,
    // Cancel) queue them themselves after it.
    bool import(const QString& from)
    {
        prompts.queueText(from);
        return SavedGameCommands::importSavedGame(engine);
    }
    // Keeps message boxes only, in the order shown, and skips input prompts. The list builds up
    // over the Game's lifetime, so earlier boxes, such as an export's, stay in it.
    QStringList messages() const
    {
        QStringList out;
        for (const Prompts::Shown& s : prompts.shown())
            if (s.kind == Prompts::Shown::Message)
                out << s.text;
        return out;
    }
    // Names come in the store's own order, and tests compare that order exactly.
    QStringList names()
    {
        QStringList out;
        for (const Core::Text& name : engine.store().savedNames())
            out << Core::toQString(name);
        return out;
    }
    // This is the path the constructor's settings folder implies; the tests check whether it
    // exists to see when the per-user file is made.
    QString perUserFile() const { return dir.filePath("settings/SavedGames.sqlite"); }
    // The path last passed to play, used to fingerprint or compare the bytes of the adventure
    // being played.
    QString file;
};

// When the bytes are not valid JSON, fromJson gives a null document whose object() is empty, so a
// bad file yields an empty object rather than failing here.
QJsonObject jsonOf(const QString& path)
{
    return QJsonDocument::fromJson(TestSupport::fileBytes(path)).object();
}

// A failing QVERIFY or QCOMPARE here returns from this helper only. The failure is recorded, but
// the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Sets the value at a path of keys and list positions ("savedGame.objects.0.id").
QJsonValue edited(const QJsonValue& at, QStringList path, const QJsonValue& value, bool remove)
{
    // An empty path replaces the whole node with value; this ends the recursion.
    if (path.isEmpty())
        return value;
    const QString key = path.takeFirst();
    // Inside an array the key is read as an index: "0" is the first element, and a key that is not
    // a number reads as 0.
    if (at.isArray()) {
        QJsonArray a = at.toArray();
        const int i = key.toInt();
        // At the last key, remove deletes the element, and an index equal to the size appends. For
        // example, "objects.2" on a two-element list adds a third entry.
        if (path.isEmpty() && remove)
            a.removeAt(i);
        else if (path.isEmpty() && i == a.size())
            a.append(value);
        else
            a[i] = edited(a.at(i), path, value, remove);
        return a;
    }
    // Anything that is not an array, including a missing value, is treated as an object. A path
    // through a key that does not exist therefore builds the objects it needs.
    QJsonObject o = at.toObject();
    if (path.isEmpty() && remove)
        o.remove(key);
    else
        o[key] = edited(o.value(key), path, value, remove);
    return o;
}

} // namespace

class TestSavedGameFiles : public QObject {
    Q_OBJECT
private slots:
    // Qt runs cleanup after every test function. Clearing the hook here also covers a test that
    // sets one without ReadOnlyFiles, or one that stops early on a failed check.
    void cleanup() { Connection::setStatementHook({}); }

    // The fingerprint follows what plays, and only that.
    void fingerprint_data()
    {
        // Each change is applied only to adventure b; differs says whether b's fingerprint must
        // differ from Castle's.
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<bool>("differs");
        QTest::newRow("nothing") << QStringList{} << false;
        // Saved games live in the same file, yet must not change the fingerprint, so an export can
        // still match the adventure after saving.
        QTest::newRow("a saved game") << QStringList{"INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (1, 'x', 1)",
                                                     "INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (1, '1:1')"}
                                      << false;
        QTest::newRow("the adventure's password") << QStringList{"UPDATE Sys SET sys_password = 'abc'"} << false;
        QTest::newRow("a location's text") << QStringList{"UPDATE Locations SET loc_desc = 'A big hall' WHERE loc_id = 1"}
                                           << true;
        QTest::newRow("a message added") << QStringList{"INSERT INTO Messages (msg_id, msg_text) VALUES (2, '')"} << true;
        // 'a cloak' plus 'cloa' and 'a cloakc' plus 'loa' join to the same characters, so this row
        // requires the fingerprint to keep the columns apart rather than hash the joined text.
        QTest::newRow("text moved between columns")
            << QStringList{"UPDATE Objects SET obj_desc = 'a cloakc', obj_name = 'loa' WHERE obj_id = 1"} << true;
        // Castle sets the author to an empty text; NULL must fingerprint differently from that
        // empty text.
        QTest::newRow("a null for an empty text") << QStringList{"UPDATE Sys SET sys_writtenby = NULL"} << true;
        QTest::newRow("the stored order of the words")
            << QStringList{"DELETE FROM Words WHERE rowid = (SELECT MIN(rowid) FROM Words)",
                           "INSERT INTO Words (wrd_id, wrd_text) SELECT 1, wrd_text FROM Words LIMIT 0"}
            << true;
    }
    void fingerprint()
    {
        QFETCH(QStringList, change);
        EngineFixture fx;
        const QString a = fx.adventure(Castle, "a.sk");
        const QString b = fx.adventure(with(Castle, change), "b.sk");
        const QString fa = fingerprintOf(a);
        // The fingerprint is 64 characters, the length the import checks as 64 hex digits.
        QCOMPARE(fa.size(), 64);
        // Taken twice from the same file, the fingerprint must come out the same.
        QCOMPARE(fingerprintOf(a), fa); // the same every time
        // QTEST compares the result with the "differs" column of the current row.
        QTEST(fingerprintOf(b) != fa, "differs");
    }

    // What the adventure calls itself, else the file's name.
    void adventureName()
    {
        EngineFixture fx;
        const ConnectionPtr named = Connection::openReadOnly(fx.adventure(Castle, "castle-v2.sk"));
        // The adventure's own name wins, and the file name "castle-v2" plays no part.
        QCOMPARE(AdventureFingerprint::nameOf(*named), QString("Castle"));
        const ConnectionPtr unnamed =
            Connection::openReadOnly(fx.adventure({"UPDATE Sys SET sys_advname = NULL"}, "moat.v1.sk"));
        // Without a stored name, only the last suffix is dropped: "moat.v1.sk" gives "moat.v1".
        QCOMPARE(AdventureFingerprint::nameOf(*unnamed), QString("moat.v1"));
    }

    // Exported from one file, imported into another of the same adventure: the same position
    // comes back, with no question asked.
    void exportThenImport()
    {
        Game from;
        QVERIFY(from.play(from.adventure(Castle, "castle.sk")));
        from.engine.lCurrentLocation = 2;
        // Carried location, a set carried flag and a negative flag (-7) all go through the export,
        // so the restore below checks that each survives the round trip.
        from.engine.aObjects[1].obj_location = StoryEngine::Carried;
        from.engine.aObjects[1].obj_carried = true;
        from.engine.lFlags[200] = -7;
        from.save("Cellar");
        const QString out = from.exported("Cellar", from.dir.filePath("cellar.twsave"));
        QVERIFY(!out.isEmpty());
        const QJsonObject json = jsonOf(out);
        QCOMPARE(json["format"].toString(), QString("Taleweave saved game"));
        QCOMPARE(json["version"].toInt(), 1);
        QCOMPARE(json["adventure"]["name"].toString(), QString("Castle"));
        // The exported fingerprint must equal the one taken from the file being played.
        QCOMPARE(json["adventure"]["fingerprint"].toString(), fingerprintOf(from.file));
        QCOMPARE(json["savedGame"]["name"].toString(), QString("Cellar"));
        QCOMPARE(json["savedGame"]["location"].toInt(), 2);

        Game to;
        // A second Game with its own folder plays a separate file built from the same statements.
        // The fingerprints match, so no version question is asked.
        QVERIFY(to.play(to.adventure(Castle, "copy.sk")));
        const auto m = to.mark();
        QVERIFY(to.import(out));
        // The whole output is compared, so nothing else may be printed by the import.
        QCOMPARE(to.since(m), QString("Game has been imported as Cellar\n\n"));
        QCOMPARE(to.names(), QStringList{"Cellar"});
        // No box at all: a matching fingerprint imports silently.
        QVERIFY(to.messages().isEmpty());
        QVERIFY(to.restore("Cellar"));
        QCOMPARE(to.engine.lCurrentLocation, 2);
        QCOMPARE(to.engine.aObjects[1].obj_location, StoryEngine::Carried);
        QVERIFY(to.engine.aObjects[1].obj_carried);
        QCOMPARE(to.engine.lFlags[200], -7);
    }

    // A changed version of the adventure: the import warns, and only Yes imports.
    void changedVersion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Prompts::Yes);
        QTest::newRow("no") << int(Prompts::No);
    }
    void changedVersion()
    {
        QFETCH(int, answer);
        Game from;
        QVERIFY(from.play(from.adventure(Castle, "castle.sk")));
        from.engine.lCurrentLocation = 3;
        from.save("Roof");
        const QString out = from.exported("Roof", from.dir.filePath("roof.twsave"));

        Game to;
        const QString changed =
            to.adventure(with(Castle, {"UPDATE Messages SET msg_text = 'Hello there' WHERE msg_id = 1"}), "castle2.sk");
        QVERIFY(to.play(changed));
        // Taken before the import, so the No case can show the adventure file kept every byte.
        const QByteArray before = TestSupport::fileBytes(changed);
        to.prompts.queueText(out);
        to.prompts.queueAnswer(Prompts::Answer(answer));
        // The command succeeds only when the answer is Yes; both answers show exactly one box.
        QCOMPARE(SavedGameCommands::importSavedGame(to.engine), answer == Prompts::Yes);
        QCOMPARE(to.messages().size(), 1);
        QVERIFY(to.messages().at(0).startsWith("This saved game was made with another version of \"Castle\"."));
        QCOMPARE(to.prompts.shown().last().buttons, Prompts::Buttons::YesNo);
        QCOMPARE(to.prompts.shown().last().defaultButton, 2); // No
        if (answer == Prompts::Yes) {
            QCOMPARE(to.names(), QStringList{"Roof"});
            QVERIFY(to.restore("Roof"));
            QCOMPARE(to.engine.lCurrentLocation, 3);
        } else {
            QVERIFY(to.names().isEmpty());
            // A declined import must leave the adventure file byte-identical, not just without the
            // saved game.
            QCOMPARE(TestSupport::fileBytes(changed), before);
        }
    }

    // Another adventure's saved game is refused with a message.
    void otherAdventureRefused()
    {
        Game from;
        QVERIFY(from.play(from.adventure(Castle, "castle.sk")));
        from.save("Hall");
        const QString out = from.exported("Hall", from.dir.filePath("hall.twsave"));

        Game to;
        // Both the name and a location text change, so the name differs as well as the
        // fingerprint. That leads to a refusal instead of a version question.
        const QString other = to.adventure(with(Castle, {"UPDATE Sys SET sys_advname = 'Moat'",
                                                         "UPDATE Locations SET loc_desc = 'A moat' WHERE loc_id = 1"}),
                                           "moat.sk");
        QVERIFY(to.play(other));
        const QByteArray before = TestSupport::fileBytes(other);
        const auto m = to.mark();
        QVERIFY(!to.import(out));
        QCOMPARE(to.messages(), QStringList{"This saved game belongs to the adventure \"Castle\", not to \"Moat\". "
                                            "It cannot be imported here."});
        // A refusal prints nothing to the game's output; it speaks only through the box.
        QCOMPARE(to.since(m), QString());
        QVERIFY(to.names().isEmpty());
        QCOMPARE(TestSupport::fileBytes(other), before);
    }

    // A damaged file is refused with what is wrong with it, and nothing changes.
    void damagedFile_data()
    {
        QTest::addColumn<QString>("path"); // the value changed; empty: the whole text is `raw`
        QTest::addColumn<QByteArray>("value"); // JSON; empty: the field is removed
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("why");
        // row edits one field of a good export (an empty value removes the field). raw replaces
        // the file's whole text.
        const auto row = [](const char* name, const char* path, const char* value, const char* why) {
            QTest::newRow(name) << QString(path) << QByteArray(value) << QByteArray() << QString(why);
        };
        const auto raw = [](const char* name, const QByteArray& text, const char* why) {
            QTest::newRow(name) << QString() << QByteArray() << text << QString(why);
        };
        // Each why is matched as a case-insensitive substring of the refusal, so a row only has to
        // name the part that tells the cause.
        raw("empty", "", "The file is not a saved game (illegal value at character 0)");
        raw("cut short", "{\"format\": \"Taleweave saved game\", \"version\": 1, \"adv",
            "The file is not a saved game");
        raw("a list", "[1, 2]", "The file is not a saved game");
        // Ten bytes beyond MaxBytes, all spaces. The expected message shows the size is refused
        // before any parse error could be reported.
        raw("too large", QByteArray(SavedGameFormat::MaxBytes + 10, ' '), "The file is larger than a saved game can be");
        row("another format", "format", "\"Other\"", "The file is not a saved game");
        // 2 is above the version 1 that the export writes.
        row("newer version", "version", "2", "The file was written by a newer Taleweave (version 2)");
        row("no version", "version", "", "The file has no version number");
        // Lowercase "the" still matches, because the check ignores case.
        row("no saved game", "savedGame", "", "the file has no \"savedGame\" section");
        row("fingerprint not hex", "adventure.fingerprint", "\"xyz\"", "The fingerprint of the adventure is not 64 hex digits");
        // These three rows reach the same message: a string, a fraction, and 4294967296, which is
        // 2^32 and one more than any 32-bit unsigned value.
        row("location as text", "savedGame.location", "\"2\"",
            "The \"location\" of the saved game is not a whole number of 32 bits");
        row("location with a fraction", "savedGame.location", "2.5",
            "The \"location\" of the saved game is not a whole number of 32 bits");
        row("location beyond 32 bits", "savedGame.location", "4294967296",
            "The \"location\" of the saved game is not a whole number of 32 bits");
        // 300 fits in 32 bits but is above 255, so the range check reports it.
        row("location outside 0 to 255", "savedGame.location", "300", "The saved location 300 is outside 0 to 255");
        // 9 is in range, but Castle defines only locations 1 to 3.
        row("location without a description", "savedGame.location", "9", "The saved location 9 does not exist");
        row("name too long", "savedGame.name", "\"123456789012345678901234567890123456789012345678901\"",
            "The \"name\" of the saved game is longer than 50 characters");
        row("flags not a text", "savedGame.flags", "[1]", "the saved game has no text \"flags\"");
        // Two spaces separate the entries. The first entry is accepted, and flag 2000 is above the
        // 1024 limit.
        row("flag outside 0 to 1024", "savedGame.flags", "\"1:1  2000:5\"",
            "The saved flags text names flag 2000, outside 0 to 1024");
        row("flag value not a number", "savedGame.flags", "\"38:two\"",
            "The saved flags entry \"38:two\" is not two whole numbers");
        row("objects not a list", "savedGame.objects", "{}", "The saved game has no list of \"objects\"");
        // The message counts list positions from 1, so the element at index 0 is "object 1 in the
        // list".
        row("object not an object", "savedGame.objects.0", "7", "The saved object 1 in the list is not an object's values");
        row("object number outside 0 to 255", "savedGame.objects.0.id", "300", "The saved object 300 is outside 0 to 255");
        row("object the adventure lacks", "savedGame.objects.0.id", "200", "The saved object 200 does not exist");
        // Setting the second entry's id to 0 is expected to repeat the first entry's id, so the
        // export lists object 0 first.
        row("object listed twice", "savedGame.objects.1.id", "0", "The saved object 0 is listed twice");
        row("carried as a number", "savedGame.objects.0.carried", "1",
            "The \"carried\" of saved object 1 in the list is not true or false");
        // 201 characters, one over the 200 limit.
        row("description too long", "savedGame.objects.0.description", QByteArray(QByteArray("\"") + QByteArray(201, 'a') + "\"").constData(),
            "The \"description\" of saved object 1 in the list is longer than 200 characters");
        // A missing location is reported with the same text as a location of the wrong type.
        row("object without a location", "savedGame.objects.0.location", "",
            "The \"location\" of saved object 1 in the list is not a whole number of 32 bits");
    }
    void damagedFile()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, raw);
        QFETCH(QString, why);
        Game g;
        QVERIFY(g.play(g.adventure(Castle, "castle.sk")));
        // Location 2 and flag 3 give the good export values other than the start, so an edit
        // really changes a saved game.
        g.engine.lCurrentLocation = 2;
        g.engine.lFlags[3] = 3;
        g.save("Good");
        const QString good = g.exported("Good", g.dir.filePath("good.twsave"));
        QVERIFY(!good.isEmpty());
        // raw rows use their text as is; edited rows replace it below.
        QByteArray text = raw;
        if (!path.isEmpty()) {
            // Wrapping the value in brackets lets a bare number or string be parsed as the first
            // element of an array. An empty value becomes a null to be removed.
            const QJsonValue v = value.isEmpty()
                                     ? QJsonValue()
                                     : QJsonDocument::fromJson("[" + value + "]").array().at(0);
            // A non-empty value that did not parse gives undefined from at(0); this check catches
            // a mistyped row.
            QVERIFY(value.isEmpty() || !v.isUndefined());
            text = QJsonDocument(edited(jsonOf(good), path.split(u'.'), v, value.isEmpty()).toObject()).toJson();
        }
        const QString bad = g.dir.filePath("bad.twsave");
        writeFile(bad, text);
        // The adventure's bytes before the import, compared afterward so a refusal is shown to
        // change nothing in the file.
        const QByteArray before = TestSupport::fileBytes(g.file);
        const auto m = g.mark();
        QVERIFY(!g.import(bad));
        QCOMPARE(g.messages().size(), 2); // the export's, then the refusal
        const QString refusal = g.messages().at(1);
        // The refusal quotes the path, then the reason, and ends with the sentence checked below.
        QVERIFY2(refusal.startsWith("'" + bad + "' cannot be imported: "), qPrintable(refusal));
        QVERIFY2(refusal.contains(why, Qt::CaseInsensitive), qPrintable(refusal));
        QVERIFY(refusal.endsWith(". Nothing has been changed."));
        QCOMPARE(g.since(m), QString());
        // Only the saved game made at the start is kept; the refused file added none.
        QCOMPARE(g.names(), QStringList{"Good"});
        QCOMPARE(TestSupport::fileBytes(g.file), before);
    }

    // A name already kept is never saved over: the player is asked for another, Cancel
    // imports nothing, and a name in use or too long is asked for again.
    void nameInUse()
    {
        Game g;
        QVERIFY(g.play(g.adventure(Castle, "castle.sk")));
        g.engine.lCurrentLocation = 3;
        g.save("Slot");
        const QString out = g.exported("Slot", g.dir.filePath("slot.twsave"));
        g.engine.lCurrentLocation = 2;
        // The kept "Slot" now holds location 2 while the exported file holds 3, so the two can be
        // told apart on restore.
        g.save("Slot"); // the kept one now differs from the file
        g.save("Other");

        g.prompts.queueText(out);
        // Cancel at the first name prompt stops the import, and the kept names stay as they were.
        g.prompts.queueCancel();
        QVERIFY(!SavedGameCommands::importSavedGame(g.engine));
        QCOMPARE(g.names(), (QStringList{"Slot", "Other"}));

        g.prompts.queueText(out);
        // "OTHER" is refused even though only "Other" is kept, so the name check ignores case.
        g.prompts.queueText("OTHER");
        // 51 characters, one over the 50-character limit.
        g.prompts.queueText(QString(51, u'x'));
        g.prompts.queueText("Slot from file");
        QVERIFY(SavedGameCommands::importSavedGame(g.engine));
        QStringList asked;
        for (const Prompts::Shown& s : g.prompts.shown())
            if (s.kind == Prompts::Shown::Input && s.title == "Import Saved Game")
                asked << s.text;
        // Four name prompts: one from the cancelled import, then three from this one.
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked.at(1), QString("A saved game named \"Slot\" is already kept for this adventure. Please type "
                                      "another name for the imported saved game"));
        QVERIFY(asked.at(2).startsWith("A saved game named \"OTHER\" is already kept"));
        QVERIFY(asked.at(3).startsWith("The name of a saved game can be at most 50 characters long."));
        // The new name is added after the kept ones, and "Slot" still holds the player's own save.
        QCOMPARE(g.names(), (QStringList{"Slot", "Other", "Slot from file"}));
        QVERIFY(g.restore("Slot from file"));
        // The imported copy brings back the exported location 3, while the kept "Slot" keeps 2.
        QCOMPARE(g.engine.lCurrentLocation, 3);
        QVERIFY(g.restore("Slot"));
        QCOMPARE(g.engine.lCurrentLocation, 2);
    }

    // A file whose saved game has a blank name is not stored as a blank row: the name is
    // refused as a typed one is, Cancel imports nothing, and a name typed anew is taken.
    void blankNameAskedAnew_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    void blankNameAskedAnew()
    {
        QFETCH(QString, name);
        Game g;
        QVERIFY(g.play(g.adventure(Castle, "castle.sk")));
        g.engine.lCurrentLocation = 3;
        g.save("Roof");
        const QString good = g.exported("Roof", g.dir.filePath("roof.twsave"));
        QVERIFY(!good.isEmpty());
        const QString blank = g.dir.filePath("blank.twsave");
        // Only the name of a good export changes, to an empty or all-blank text.
        writeFile(blank, QJsonDocument(edited(jsonOf(good), {"savedGame", "name"}, name, false).toObject()).toJson());
        const QString needsAName =
            QStringLiteral("A saved game needs a name. Please type another name for the imported saved game");
        const auto asked = [&] {
            QStringList out;
            for (const Prompts::Shown& s : g.prompts.shown())
                if (s.kind == Prompts::Shown::Input && s.title == "Import Saved Game")
                    out << s.text;
            return out;
        };

        // The prompt history is cleared, so asked() sees only this import's prompts.
        g.prompts.clear();
        g.prompts.queueText(blank);
        g.prompts.queueCancel();
        QVERIFY(!SavedGameCommands::importSavedGame(g.engine));
        QCOMPARE(asked(), QStringList{needsAName});
        QCOMPARE(g.names(), QStringList{"Roof"});

        g.prompts.clear();
        g.prompts.queueText(blank);
        // A single blank typed by the player is refused with the same prompt as the blank name
        // from the file.
        g.prompts.queueText(" ");
        g.prompts.queueText("Found");
        const auto m = g.mark();
        QVERIFY(SavedGameCommands::importSavedGame(g.engine));
        QCOMPARE(asked(), (QStringList{needsAName, needsAName}));
        // The new name is what the output reports and what is stored.
        QCOMPARE(g.since(m), QString("Game has been imported as Found\n\n"));
        QCOMPARE(g.names(), (QStringList{"Roof", "Found"}));
        QVERIFY(g.restore("Found"));
        QCOMPARE(g.engine.lCurrentLocation, 3);
    }

    // The player plays a file it cannot write: its saved games go to the per-user file, keyed
    // by the adventure's fingerprint, and the adventure stays byte for byte as it was.
    void readOnlyAdventure()
    {
        Game g;
        const QString path = g.adventure(Castle, "installed.sk");
        const QByteArray before = TestSupport::fileBytes(path);
        // The hook is installed only after the adventure is built and its bytes taken, so building
        // it is not affected.
        ReadOnlyFiles readOnly;
        QVERIFY(g.play(path));
        QVERIFY(g.engine.playingReadOnly());
        QVERIFY(g.messages().isEmpty());
        QVERIFY(!QFile::exists(g.perUserFile())); // made when first needed
        QVERIFY(g.names().isEmpty());
        g.host.choices = {QString()}; // the chooser finds nothing to choose
        g.engine.LoadGame();
        // Looking for saved games to load must not create the per-user file either.
        QVERIFY(!QFile::exists(g.perUserFile()));

        g.engine.lCurrentLocation = 2;
        g.engine.aObjects[2].obj_location = StoryEngine::Carried;
        g.engine.lFlags[10] = 5;
        const auto m = g.mark();
        g.save("Mine");
        // The message is the same as for a writable adventure.
        QCOMPARE(g.since(m), QString("Game has been saved as Mine\n\n"));
        QVERIFY(QFile::exists(g.perUserFile()));
        QCOMPARE(g.names(), QStringList{"Mine"});

        g.engine.lCurrentLocation = 3;
        // The position is moved away from the saved one, so the restore must bring each value
        // back.
        g.engine.aObjects[2].obj_location = 1;
        g.engine.lFlags[10] = 0;
        QVERIFY(g.restore("Mine"));
        QCOMPARE(g.engine.lCurrentLocation, 2);
        QCOMPARE(g.engine.aObjects[2].obj_location, StoryEngine::Carried);
        QCOMPARE(g.engine.lFlags[10], 5);
        QVERIFY(g.messages().isEmpty());

        // The per-user file: STRICT tables, the saved game under the fingerprint.
        {
            const ConnectionPtr saves = Connection::openReadOnly(g.perUserFile());
            // Rows are tied to the adventure by its fingerprint, not by its path or name.
            QCOMPARE(saves->scalar("SELECT sav_adventure FROM Saves WHERE sav_name = 'Mine'").toString(),
                     fingerprintOf(path));
            // Four tables in the per-user file are declared STRICT.
            QCOMPARE(saves->scalar("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND sql LIKE '%STRICT'")
                         .toInt(),
                     4);
        }
        // Another read-only adventure does not see it.
        QVERIFY(g.play(g.adventure(with(Castle, {"UPDATE Sys SET sys_advname = 'Tower'"}), "other.sk")));
        QVERIFY(g.engine.playingReadOnly());
        QVERIFY(g.names().isEmpty());
        // Back to the first: it is there again.
        QVERIFY(g.play(path));
        QCOMPARE(g.names(), QStringList{"Mine"});

        // The engine's connection is closed before comparing, so the file is read as the engine
        // leaves it.
        DesktopStore::connectionOf(g.engine)->Close();
        QCOMPARE(TestSupport::fileBytes(path), before);
        const ConnectionPtr cn = Connection::openReadOnly(path);
        // Nothing from the session went into the adventure's own Saves table.
        QCOMPARE(cn->scalar("SELECT COUNT(*) FROM Saves").toInt(), 0);
    }

    // A saved game exported from the per-user file imports into it again under another name,
    // and one from the same adventure played writable imports into the per-user file.
    void readOnlyAdventureImports()
    {
        Game writable;
        const QString path = writable.adventure(Castle, "castle.sk");
        QVERIFY(writable.play(path));
        writable.engine.lCurrentLocation = 3;
        writable.save("Roof");
        const QString out = writable.exported("Roof", writable.dir.filePath("roof.twsave"));
        // The writable session's connection is closed before the same file is played read-only.
        DesktopStore::connectionOf(writable.engine)->Close();

        Game installed;
        ReadOnlyFiles readOnly;
        QVERIFY(installed.play(path));
        QVERIFY(installed.engine.playingReadOnly());
        QCOMPARE(installed.names(), QStringList{"Roof"}); // shipped inside the file
        // The name is taken by the shipped one, so the imported one is named anew.
        installed.prompts.queueText(out);
        installed.prompts.queueText("My roof");
        QVERIFY(SavedGameCommands::importSavedGame(installed.engine));
        // The imported per-user entry is listed before the one shipped in the adventure.
        QCOMPARE(installed.names(), (QStringList{"My roof", "Roof"}));
        QVERIFY(installed.restore("My roof"));
        QCOMPARE(installed.engine.lCurrentLocation, 3);
    }

    // The saved games shipped inside an installed adventure are offered read-only: they load,
    // and a save of the same name goes to the player's own file, never into the adventure.
    void shippedSavedGamesAreReadOnly()
    {
        Game g;
        const QString path = g.adventure(with(Castle, {"INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (1, 'Tour', 3)",
                                                       "INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (2, 'Cellar', 2)"}),
                                         "installed.sk");
        const QByteArray before = TestSupport::fileBytes(path);
        ReadOnlyFiles readOnly;
        QVERIFY(g.play(path));
        QVERIFY(g.engine.playingReadOnly());
        QCOMPARE(g.names(), (QStringList{"Tour", "Cellar"}));
        // Each shipped saved game is noted "read-only".
        QCOMPARE(DesktopStore::notesOf(g.engine, g.names()), (QStringList{"read-only", "read-only"}));
        QVERIFY(g.restore("tour")); // names ignore case
        QCOMPARE(g.engine.lCurrentLocation, 3);
        QVERIFY(g.messages().isEmpty());
        // Loading a shipped saved game does not create the per-user file.
        QVERIFY(!QFile::exists(g.perUserFile()));

        // Saving over it saves the player's own, which comes first from then on.
        g.engine.lCurrentLocation = 1;
        // No prompt is queued besides the name, so saving a shipped name does not ask before
        // writing to the per-user file.
        g.save("Tour");
        QCOMPARE(g.names(), (QStringList{"Tour", "Cellar"}));
        // The player's own "Tour" now takes first place and carries no note; the shipped "Cellar"
        // stays read-only.
        QCOMPARE(DesktopStore::notesOf(g.engine, g.names()), (QStringList{"", "read-only"}));
        g.engine.lCurrentLocation = 2;
        QVERIFY(g.restore("Tour"));
        // The player's location 1 comes back, not the shipped 3.
        QCOMPARE(g.engine.lCurrentLocation, 1);
        QVERIFY(g.restore("Cellar"));
        QCOMPARE(g.engine.lCurrentLocation, 2);

        DesktopStore::connectionOf(g.engine)->Close();
        QCOMPARE(TestSupport::fileBytes(path), before);
    }

    // After an installed adventure is replaced by a new version, the saved games of the old
    // one are still offered, with the same warning as an imported one of another version.
    void otherVersionSavedGamesAreOffered()
    {
        Game g;
        const QString path = g.adventure(Castle, "installed.sk");
        ReadOnlyFiles readOnly;
        QVERIFY(g.play(path));
        g.engine.lCurrentLocation = 2;
        g.save("Old");
        // Moat has a different name, so its save belongs to another adventure, not to another
        // version of Castle.
        QVERIFY(g.play(g.adventure(with(Castle, {"UPDATE Sys SET sys_advname = 'Moat'"}), "moat.sk")));
        g.save("Elsewhere"); // another adventure's: never offered for the castle
        DesktopStore::connectionOf(g.engine)->Close();
        const QString oldFingerprint = fingerprintOf(path);

        // The file at the same path is replaced with a version whose message differs, giving a new
        // fingerprint under the same name.
        QVERIFY(QFile::remove(path));
        QCOMPARE(g.adventure(with(Castle, {"UPDATE Messages SET msg_text = 'Hello again'"}), "installed.sk"), path);
        QVERIFY(fingerprintOf(path) != oldFingerprint);
        QVERIFY(g.play(path));
        // Only the old version's save is offered; Moat's "Elsewhere" is not.
        QCOMPARE(g.names(), QStringList{"Old"});
        QCOMPARE(DesktopStore::notesOf(g.engine, g.names()), QStringList{"another version"});

        const QString warning = "This saved game was made with another version of \"Castle\". It may not play as it "
                                "did there.\n\nLoad it anyway?";
        g.engine.lCurrentLocation = 3;
        g.prompts.queueAnswer(Prompts::No);
        // Declined with No, the load fails and the location stays at 3.
        QVERIFY(!g.restore("Old"));
        QCOMPARE(g.engine.lCurrentLocation, 3);
        QCOMPARE(g.messages(), QStringList{warning});
        g.prompts.queueAnswer(Prompts::Yes);
        QVERIFY(g.restore("Old"));
        QCOMPARE(g.engine.lCurrentLocation, 2);
        QCOMPARE(g.messages(), (QStringList{warning, warning}));

        // Saved again, it is this version's own; the old one stays where it was.
        g.save("Old");
        QVERIFY(g.restore("Old"));
        QCOMPARE(g.messages().size(), 2);
        QCOMPARE(DesktopStore::notesOf(g.engine, g.names()), QStringList{""});
        DesktopStore::connectionOf(g.engine)->Close();
        const ConnectionPtr saves = Connection::openReadOnly(g.perUserFile());
        // The old version's row is still there under the old fingerprint.
        QCOMPARE(saves->scalar("SELECT COUNT(*) FROM Saves WHERE sav_name = 'Old' AND sav_adventure = ?", {oldFingerprint})
                     .toInt(),
                 1);
    }

    // A per-user file made before the versions were named still lists and saves, and names
    // them from its next save on.
    void perUserFileWithoutVersionNames()
    {
        Game g;
        const QString path = g.adventure(Castle, "installed.sk");
        ReadOnlyFiles readOnly;
        QVERIFY(g.play(path));
        g.save("First");
        {
            // Opened writable, and the table is dropped inside this scope, so the connection is
            // closed before the adventure is played again.
            const ConnectionPtr saves = Connection::open(g.perUserFile());
            saves->Execute("DROP TABLE SavesAdventures");
        }
        QVERIFY(g.play(path));
        QCOMPARE(g.names(), QStringList{"First"});
        g.save("Second");
        QCOMPARE(g.names(), (QStringList{"First", "Second"}));
        const ConnectionPtr saves = Connection::openReadOnly(g.perUserFile());
        // The next save recreated the table and wrote the adventure's name for its fingerprint.
        QCOMPARE(saves->scalar("SELECT adv_name FROM SavesAdventures WHERE sav_adventure = ?", {fingerprintOf(path)})
                     .toString(),
                 QString("Castle"));
    }

    // The authoring program still needs a file it can write, and says why it cannot play one.
    void authoringRefusesAReadOnlyFile()
    {
        // Authoring settings instead of player settings; with these the same probe failure refuses
        // the file.
        Game g(EngineSettings::ide());
        const QString path = g.adventure(Castle, "installed.sk");
        ReadOnlyFiles readOnly;
        QVERIFY(!g.play(path));
        QCOMPARE(g.messages().size(), 1);
        QVERIFY2(g.messages().at(0).contains("the file or its folder cannot be written"), qPrintable(g.messages().at(0)));
    }

    // Only a file that cannot be written is played read-only: one locked by another program,
    // or damaged, is refused as before.
    void onlyAnUnwritableFileIsPlayedReadOnly_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<QString>("box");
        // Two probe errors (ReadOnly and CantOpen) lead to read-only play. Busy and Corrupt refuse
        // the file with a box containing box.
        QTest::newRow("read-only file") << int(DatabaseError::ReadOnly) << true << "";
        QTest::newRow("folder refuses the journal") << int(DatabaseError::CantOpen) << true << "";
        QTest::newRow("locked") << int(DatabaseError::Busy) << false << "the file is in use by another program";
        QTest::newRow("damaged") << int(DatabaseError::Corrupt) << false << "The file is damaged";
    }
    void onlyAnUnwritableFileIsPlayedReadOnly()
    {
        QFETCH(int, code);
        QFETCH(bool, plays);
        QFETCH(QString, box);
        Game g;
        const QString path = g.adventure(Castle, "installed.sk");
        // Set by hand instead of through ReadOnlyFiles, because the error code varies; cleanup
        // clears it afterward.
        Connection::setStatementHook([code](const QString& sql) {
            if (sql.startsWith(QLatin1String("UPDATE TaleweaveFile")))
                throw DatabaseError(QStringLiteral("the probe failed"), code);
        });
        QCOMPARE(g.play(path), plays);
        QCOMPARE(g.engine.playingReadOnly(), plays);
        // A played file shows no box, and a refused one shows exactly one.
        QCOMPARE(g.messages().size(), plays ? 0 : 1);
        if (!plays)
            QVERIFY2(g.messages().at(0).contains(box), qPrintable(g.messages().at(0)));
    }

    // A file without write permission, for a user whom permissions stop.
    void fileWithoutWritePermission()
    {
        // geteuid() of 0 is the root user.
        if (::geteuid() == 0)
            QSKIP("file permissions do not stop the root user; readOnlyAdventure covers the decision");
        Game g;
        const QString path = g.adventure(Castle, "installed.sk");
        // Owner, group and others may only read, so the write probe fails for a real reason rather
        // than through the hook.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // On leaving the scope, including an early return from a failed check, the guard gives the
        // owner write access back.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
        QVERIFY(g.play(path));
        QVERIFY(g.engine.playingReadOnly());
        g.save("Mine");
        QCOMPARE(g.names(), QStringList{"Mine"});
    }

    // A file at the per-user place that is not ours is left alone, and the save and the
    // chooser say which file it is and what to do.
    void foreignPerUserFileLeftAlone_data()
    {
        QTest::addColumn<bool>("database");
        QTest::newRow("not a database") << false;
        QTest::newRow("another program's database") << true;
    }
    void foreignPerUserFileLeftAlone()
    {
        QFETCH(bool, database);
        Game g;
        // The settings folder is made first, since nothing has created it yet.
        QVERIFY(QDir().mkpath(g.dir.filePath("settings")));
        // A real SQLite database, but with a table of its own instead of the saved-games tables.
        if (database)
            Connection::create(g.perUserFile())->Execute("CREATE TABLE Notes(text TEXT)");
        else
            writeFile(g.perUserFile(), QByteArray("not a database, but a note of some length\n").repeated(40));
        const QByteArray before = TestSupport::fileBytes(g.perUserFile());
        ReadOnlyFiles readOnly;
        QVERIFY(g.play(g.adventure(Castle, "installed.sk")));
        g.prompts.queueText("Mine");
        // The box is answered with Abort, and the save prints nothing.
        g.prompts.queueAnswer(Prompts::Abort);
        const auto m = g.mark();
        g.engine.SaveGame();
        QCOMPARE(g.since(m), QString());
        g.prompts.queueAnswer(Prompts::Abort);
        // An empty choice, as the chooser has nothing to offer.
        g.host.choices = {QString()};
        g.engine.LoadGame();
        const QString why = "'" + g.perUserFile()
                          + "' is not a Taleweave saved-games file; it is left as it is. Move it aside (or rename it) "
                            "and your saved games will be kept in a new file there.";
        QCOMPARE(g.messages().size(), 2);
        // Each box names the file and the advice, and ends with the command that met it.
        QVERIFY2(g.messages().at(0).contains(why) && g.messages().at(0).endsWith("[SaveGame]"),
                 qPrintable(g.messages().at(0)));
        QVERIFY2(g.messages().at(1).contains(why) && g.messages().at(1).endsWith("[LoadGame]"),
                 qPrintable(g.messages().at(1)));
        // Neither the save nor the load changed a byte of the file found there.
        QCOMPARE(TestSupport::fileBytes(g.perUserFile()), before);
    }
};

// QTEST_MAIN supplies main(), which runs every private slot of the class as a test.
QTEST_MAIN(TestSavedGameFiles)
#include "tst_savedgamefiles.moc"
