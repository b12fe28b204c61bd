// The adventure's data for the page: what the desktop writes, the page's reader gives back row
// for row and value for value, for the largest adventure and for hostile values; integers
// beyond a double's reach, reals, bytes and Nulls keep their kind; a file of any other shape is
// refused with its place.

#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureFingerprint.h"
#include "Common/Format/AdventurePassword.h"
#include "Release/WebRelease.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/FileSizeLimit.h"
#include "Support/SeededAdventure.h"
#include "tools/LargestAdventure.h"
#include "web/runtime/AdventureData.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <cstring>

using AdventureData::Value;

namespace {

// std::u16string and QString both hold UTF-16 code units, so surrogate pairs of astral characters
// pass through unchanged.
QString textOf(const std::u16string& s) { return QString::fromStdU16String(s); }

// The raw bits are compared instead of using ==, so -0.0 differs from 0.0 and two NaNs match only
// if their bits match.
quint64 bitsOf(double d)
{
    quint64 b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Why `v` is not what the desktop read as `q`; empty when it is the same value of the same kind.
QString differs(const QVariant& q, const Value& v)
{
    // Null is decided first, whatever kind the page's value claims. An empty text therefore never
    // passes for a Null, nor a Null for an empty text.
    if (q.isNull())
        return v.isNull() ? QString() : QStringLiteral("Null expected");
    switch (q.typeId()) {
    // Int and LongLong both reduce to 64 bits. For example, a desktop 9007199254740993 must come
    // back as an Integer of exactly that value, not as a Real that rounds to ...992.
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.kind == Value::Kind::Integer && v.integer == q.toLongLong() ? QString()
                                                                             : QStringLiteral("integer %1 expected").arg(q.toLongLong());
    case QMetaType::Double:
        // For example, a stored -0.0 that comes back as 0.0 is caught here, where == would let it
        // pass.
        return v.kind == Value::Kind::Real && bitsOf(v.real) == bitsOf(q.toDouble()) ? QString()
                                                                                      : QStringLiteral("real %1 expected").arg(q.toDouble());
    case QMetaType::QByteArray:
        return v.kind == Value::Kind::Blob && QByteArray::fromStdString(v.blob) == q.toByteArray() ? QString()
                                                                                                    : QStringLiteral("bytes expected");
    // Any other desktop type, QString included, is compared as text against a Text value.
    default:
        return v.kind == Value::Kind::Text && textOf(v.text) == q.toString()
                   ? QString()
                   : QStringLiteral("text \"%1\" expected, \"%2\" read").arg(q.toString(), textOf(v.text));
    }
}

// Every row of `table` as the desktop reads it, against the page's reading of it.
void compareTable(Connection& cn, const AdventureData::Table& table)
{
    // Columns are named in the page's order, each quoted, so desktop value c lines up with page
    // column c.
    QStringList quoted;
    for (const std::string& c : table.columns)
        quoted << Connection::quoted(QString::fromStdString(c));
    // ORDER BY rowid pairs desktop row r with page row r. The writer must therefore keep stored
    // order; the hostile adventure stores word 13 after word 200 and leaves a gap in SysMsg.
    RowReader rows = cn.read(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                 .arg(quoted.join(QStringLiteral(", ")), Connection::quoted(QString::fromStdString(table.name))));
    std::size_t r = 0;
    for (; rows.next(); ++r) {
        // This is checked before indexing, so a page with too few rows fails here instead of
        // reading past table.rows. A failed QVERIFY2 leaves only this function, so callers check
        // QTest::currentTestFailed.
        QVERIFY2(r < table.rows.size(), qPrintable(QStringLiteral("%1 lacks row %2").arg(QString::fromStdString(table.name)).arg(r + 1)));
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const QString why = differs(rows.value(int(c)), table.rows[r][c]);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("%1 row %2 %3: %4")
                                                   .arg(QString::fromStdString(table.name))
                                                   .arg(r + 1)
                                                   .arg(QString::fromStdString(table.columns[c]), why)));
        }
    }
    // After the loop, r counts the desktop's rows, so this catches a page with extra rows.
    QCOMPARE(table.rows.size(), r);
}

QStringList hostileTexts()
{
    // Each text tests one way a writer can lose or reinterpret text: empty text, edge spaces and
    // every kind of line end. Others test JSON and HTML escapes, characters beyond ASCII and
    // beyond the BMP, and control and special characters. The last three look like a JSON object,
    // null and an integer past 2^53, but must stay text.
    return {
        QStringLiteral(""),
        QStringLiteral(" leading and trailing "),
        QStringLiteral("two\r\nlines\r\nin CR LF"),
        QStringLiteral("ends in CR LF\r\n"),
        QStringLiteral("lone\rCR and lone\nLF\n\n"),
        QStringLiteral("\"quotes\" \\ back\\slash \\n \\u0041 </script>"),
        QStringLiteral("caf\u00e9 \u4e2d\u6587 \u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
        QString::fromUcs4(U"astral \U0001F600 \U0001D11E \U00010348"),
        QString::fromUcs4(U"controls \x01\x07\x1b\x7f \x85 \u2028 \u2029 \ufeff \ufffd end"),
        QStringLiteral("{\"int\": \"1\"}"),
        QStringLiteral("null"),
        QStringLiteral("9007199254740993"),
    };
}

QString hostileAdventure(const QString& path)
{
    // An empty return means seeding failed; callers check it with QVERIFY.
    if (TestSupport::seededAdventure(path).isEmpty())
        return {};
    const ConnectionPtr cn = AdventureFile::open(path);
    const QStringList texts = hostileTexts();
    // Each text lands in four tables. In Locations an empty text becomes Null, while Messages
    // keeps it as "", so both forms appear.
    for (int i = 0; i < texts.size(); ++i) {
        // loc_exit1 names the next location. loc_exit12 gets '12 ' with its trailing space, which
        // must survive unchanged.
        cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit12) VALUES (?, ?, ?, ?)"),
                    {i + 1, texts[i].isEmpty() ? QVariant() : texts[i], QStringLiteral("%1").arg(i + 2), QStringLiteral("12 ")});
        cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, ?)"), {i, texts[i]});
        // evt_word takes at most the first 255 characters of each text.
        cn->Execute(QStringLiteral("INSERT INTO Status (evt_word, evt_action) VALUES (?, ?)"), {texts[i].left(255), texts[i]});
        cn->Execute(QStringLiteral("INSERT INTO Events (evt_word1, evt_action, evt_word1no) VALUES ('x', ?, ?)"), {texts[i], i});
    }
    // The 32-bit extremes are used as location numbers, the second with an explicit Null
    // description.
    cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id) VALUES (-2147483648)"));
    cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (2147483647, NULL)"));
    // These rows give every Objects column in order. Row 2 has empty texts and row 3 has Nulls,
    // which emptyAndNullStayApart tells apart.
    cn->Execute(QStringLiteral("INSERT INTO Objects VALUES (1, ?, 'yes', 3, 1, 0)"), {QString::fromUcs4(U"a \U0001F600 gem")});
    cn->Execute(QStringLiteral("INSERT INTO Objects VALUES (2, '', '', NULL, 0, 1)"));
    cn->Execute(QStringLiteral("INSERT INTO Objects VALUES (3, NULL, NULL, -1, 0, 0)"));
    cn->Execute(QString::fromUcs4(U"INSERT INTO Words VALUES (200, '\U0001F600\U0001F600\U0001F600\U0001F600')"));
    cn->Execute(QStringLiteral("INSERT INTO Words VALUES (13, 'ZZZZ')")); // stored out of number order
    // A word with a Null number and an empty text.
    cn->Execute(QStringLiteral("INSERT INTO Words VALUES (NULL, '')"));
    cn->Execute(QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) VALUES (99, ?)"), {QStringLiteral("tail\r\n\r\n")});
    cn->Execute(QStringLiteral("DELETE FROM SysMsg WHERE sys_id = 3")); // a gap in stored order
    // The name holds quotes and an astral character, and the author is empty. The stored password
    // verifier is set so sameRowsAsTheDesktop can check it never reaches the JSON.
    cn->Execute(QStringLiteral("UPDATE Sys SET sys_advname = ?, sys_writtenby = '', sys_backcolor = '&H00FF00FF&', "
                               "sys_fontsize = NULL, sys_password = ?"),
                {QString::fromUcs4(U"\"Quoted\" \U0001F600 #1"), AdventurePassword::storedForm(QStringLiteral("Open Sesame"))});
    // The connection is closed before the path is returned, so each caller opens the file itself.
    cn->Close();
    return path;
}

} // namespace

class TestWebData : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Files made here live in the class's own folder for the whole run, so files a data function
    // makes are still there for its test function.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

private slots:
    // A release that runs out of room part way leaves the earlier release whole, with no
    // spare file beside it, and names the system's reason.
    void releaseOnAFullDiskKeepsTheOldOne()
    {
        // The 300000-character message makes the adventure's data larger than the 100000-byte
        // limit set below.
        const QString file = TestSupport::seededAdventure(path("full.sk"));
        AdventureFile::open(file)->Execute(QStringLiteral("INSERT INTO Messages VALUES (1, ?)"), {QString(300000, u'm')});
        QTemporaryDir out;
        QStringList old;
        // Every file a release writes is first given marked contents, so the check after the
        // failure can show each earlier file is untouched.
        for (const QString& name : WebRelease::pageFiles() + QStringList{QLatin1String(WebRelease::RuntimeFile)}) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the earlier " + name.toUtf8());
            old << name;
        }
        // Sorted to match entryList, which lists by QDir::Name.
        old.sort();
        WebRelease::Report report;
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            // The page's files and the runtime fit; the adventure's data does not.
            const TestSupport::FileSizeLimit full(100000);
            // The limit holds only inside this block, since the second release below succeeds.
            // isSet fails the test wherever the limit cannot be applied.
            QVERIFY(full.isSet());
            report = WebRelease::release(*cn, out.path(), {{}, true});
        }
        QCOMPARE(report.outcome, WebRelease::Outcome::WriteFailed);
        // A write past the process's file size limit fails with EFBIG. The reason carries the
        // system's text for it and names the file that failed.
        QVERIFY2(report.reason.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(report.reason));
        QVERIFY2(report.reason.contains(QStringLiteral("adventure.json")), qPrintable(report.reason));
        // The report lists nothing as written.
        QVERIFY(report.written.isEmpty());
        // Hidden entries are listed too, so a leftover temporary file of any name would show up as
        // an extra entry.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), old);
        for (const QString& name : old) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), "the earlier " + name.toUtf8());
        }

        // With room, the same release replaces every file.
        const ConnectionPtr cn = AdventureFile::open(file);
        // Outside the block the size limit no longer applies.
        report = WebRelease::release(*cn, out.path(), {{}, true});
        QCOMPARE(report.outcome, WebRelease::Outcome::Released);
        // The same names remain after the second release, with no spare left by either release.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), old);
        QFile json(out.filePath(QStringLiteral("adventure.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        // adventure.json is larger than the message alone, so the new file is the full one, not
        // the earlier marked text.
        QVERIFY(json.size() > 300000);
    }

    // A file of the release that stands in the folder as a link to a file or a folder outside
    // it is replaced as a link: the release's file takes its place, and what the link pointed
    // at keeps its bytes and its permissions (lending the release none of them). A folder
    // named by a link is the user's choice and is written into.
    void releaseNeverWritesThroughALink_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        // For each release file, one row links it to the outside file and one row links it to the
        // outside folder.
        for (const QString& name : WebRelease::pageFiles() + QStringList{QLatin1String(WebRelease::RuntimeFile)}) {
            QTest::addRow("%s to a file", qPrintable(name)) << name << QStringLiteral("file");
            QTest::addRow("%s to a folder", qPrintable(name)) << name << QStringLiteral("folder");
        }
        // A link to nothing: the release must not create "outside" through it.
        QTest::addRow("index.html dangling") << QStringLiteral("index.html") << QStringLiteral("nothing");
        // An empty name means the release folder itself is the link.
        QTest::addRow("the folder itself a link") << QString() << QStringLiteral("folder");
    }

    void releaseNeverWritesThroughALink()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QTemporaryDir here;
        const QString file = TestSupport::seededAdventure(here.filePath(QStringLiteral("tale.sk")));
        QVERIFY(!file.isEmpty());
        // victim is here/outside, a sibling of the release folder. It is reached from inner/<name>
        // through the relative link "../outside".
        const QString victim = here.filePath(QStringLiteral("outside"));
        if (target == QLatin1String("file")) {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("VICTIM\n");
            f.close();
            // Owner read and write only, so a release that wrote through the link, or took its
            // target's mode, would show here.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        } else if (target == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(victim));
        }
        QString out = here.filePath(QStringLiteral("inner"));
        QVERIFY(QDir().mkpath(out));
        if (name.isEmpty()) {
            // The release folder named through a link: the files land in the folder it names.
            out = here.filePath(QStringLiteral("chosen"));
            // chosen links to outside, which for this row was made a folder.
            QVERIFY(QFile::link(victim, out));
        } else {
            QVERIFY(QFile::link(QStringLiteral("../outside"), QDir(out).filePath(name)));
        }
        WebRelease::Report report;
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            report = WebRelease::release(*cn, out, {{}, true});
            cn->Close();
        }
        QCOMPARE(report.outcome, WebRelease::Outcome::Released);
        if (name.isEmpty()) {
            // The folder link stays a link, and each written file is found inside its target.
            QVERIFY(QFileInfo(out).isSymLink());
            for (const QString& written : report.written)
                QVERIFY2(QFileInfo(QDir(victim).filePath(written)).isFile(), qPrintable(written));
            return;
        }
        const QFileInfo placed(QDir(out).filePath(name));
        // The link itself has been replaced by a plain file.
        QVERIFY2(!placed.isSymLink() && placed.isFile(), qPrintable(name));
        QFile released(placed.filePath());
        QVERIFY(released.open(QIODevice::ReadOnly));
        // The file has content, and that content is not the victim's.
        QVERIFY(released.size() > 0 && released.readAll() != "VICTIM\n");
        // A new file's permissions, as the umask gives them; not those of the link's target.
        QFile fresh(here.filePath(QStringLiteral("fresh")));
        QVERIFY(fresh.open(QIODevice::WriteOnly));
        // A freshly created file's permissions are the reference, so the placed file has none of
        // the victim's narrower mode.
        QCOMPARE(placed.permissions(), fresh.permissions());
        if (target == QLatin1String("file")) {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("VICTIM\n"));
            // Only the owner and other read/write bits are compared, so the victim still has
            // exactly owner-only access.
            QCOMPARE(f.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadOwner | QFile::WriteOwner),
                     QFile::ReadOwner | QFile::WriteOwner);
        } else if (target == QLatin1String("folder")) {
            // Nothing was written into the target folder.
            QCOMPARE(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        } else {
            // The dangling link's target still does not exist after the release.
            QVERIFY(!QFileInfo::exists(victim));
        }
        // Nothing but the release's files is left in the folder: no spare.
        QStringList expected = report.written;
        // Sorted and compared with every entry, hidden ones included, so a link left in place or a
        // spare file would show.
        expected.sort();
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), expected);
    }

    // The page is titled with the adventure's name as HTML text, whatever marks the name
    // holds; an adventure without one is named by its file, as the desktop names it. The
    // release brings its icon, which the page names, so the browser asks for nothing missing.
    void releaseTitledWithItsIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("title");
        // &, <, > and " are escaped; the apostrophe is left as it stands.
        QTest::newRow("marks and quotes") << QStringLiteral("Tom & Jerry's <\"Cave\"> & more")
                                          << QByteArray("<title>Tom &amp; Jerry's &lt;&quot;Cave&quot;&gt; &amp; more</title>");
        // A name that closes the title and opens a script ends up as plain text inside the one
        // title.
        QTest::newRow("a closing tag") << QStringLiteral("</title><script>alert(1)</script>")
                                       << QByteArray("<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;</title>");
        // Characters beyond ASCII go in as their UTF-8 bytes, not as entities.
        QTest::newRow("beyond ASCII") << QString::fromUcs4(U"Caf\u00e9 \U0001F600")
                                      << QByteArray("<title>Caf\xc3\xa9 \xf0\x9f\x98\x80</title>");
        // A Null name falls back to the file's name without ".sk", here "unnamed tale".
        QTest::newRow("no name: the file's") << QString() << QByteArray("<title>unnamed tale</title>");
    }

    void releaseTitledWithItsIcon()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, title);
        QTemporaryDir here;
        const QString file = TestSupport::seededAdventure(here.filePath(QStringLiteral("unnamed tale.sk")));
        QVERIFY(!file.isEmpty());
        const QString out = here.filePath(QStringLiteral("release"));
        WebRelease::Report report;
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            // A null QString becomes a Null column, not an empty text, which is what the last row
            // needs.
            cn->Execute(QStringLiteral("UPDATE Sys SET sys_advname = ?"), {name.isNull() ? QVariant() : name});
            report = WebRelease::release(*cn, out, {{}, true});
            cn->Close();
        }
        QCOMPARE(report.outcome, WebRelease::Outcome::Released);
        QVERIFY(report.written.contains(QStringLiteral("icon.png")));
        const auto read = [&](const QString& from) {
            QFile f(from);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray html = read(out + QStringLiteral("/index.html"));
        // Exactly one <title>, so no name opened a second one.
        QCOMPARE(html.count("<title>"), 1);
        QVERIFY2(html.contains(title), html.constData());
        QVERIFY(html.contains("<link rel=\"icon\" href=\"icon.png\" type=\"image/png\""));
        const QByteArray icon = read(out + QStringLiteral("/icon.png"));
        // The icon starts with the PNG file signature and then matches the built-in resource byte
        // for byte.
        QVERIFY(icon.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(icon, read(QStringLiteral(":/web/icon.png")));
        // The page knows the data by the name the writer gives it.
        QVERIFY(read(out + QStringLiteral("/page.js"))
                    .contains("'" + QByteArray(AdventureData::FormatName.data(), qsizetype(AdventureData::FormatName.size())) + "'"));
    }

    void sameRowsAsTheDesktop_data()
    {
        QTest::addColumn<QString>("file");
        // Kept alive while the largest adventure is generated.
        Prompts::ScriptedPrompts prompts;
        // The files go under the class's folder, so they remain for sameRowsAsTheDesktop. A failed
        // QVERIFY here stops the data function.
        QVERIFY(LargestAdventure::generate(path("largest.sk")).ok());
        QTest::newRow("largest adventure") << path("largest.sk");
        QVERIFY(!hostileAdventure(path("hostile.sk")).isEmpty());
        QTest::newRow("hostile values") << path("hostile.sk");
    }

    void sameRowsAsTheDesktop()
    {
        QFETCH(QString, file);
        const ConnectionPtr cn = AdventureFile::open(file);
        // The release's JSON is read back by the page's reader and then compared against fresh
        // desktop reads of the same file.
        const QByteArray json = WebRelease::adventureJson(*cn);
        const AdventureData::Adventure adventure = AdventureData::read(std::string_view(json.constData(), std::size_t(json.size())));
        // The page must read the same name and fingerprint that the desktop computes from the
        // file.
        QCOMPARE(textOf(adventure.name), AdventureFingerprint::nameOf(*cn));
        QCOMPARE(QString::fromStdString(adventure.fingerprint), AdventureFingerprint::of(*cn));
        // The page has exactly the release's tables, no more and no fewer.
        QCOMPARE(adventure.tables.size(), std::size_t(WebRelease::tables().size()));
        for (const QString& name : WebRelease::tables()) {
            const AdventureData::Table* table = adventure.table(name.toStdString());
            QVERIFY2(table, qPrintable(name));
            compareTable(*cn, *table);
            // compareTable's failures return only from it, so the loop stops here after the first
            // bad table.
            if (QTest::currentTestFailed())
                return;
        }
        // Every column the desktop has, but the password verifier.
        const AdventureData::Table* sys = adventure.table("Sys");
        // -1 means there is no such column.
        QCOMPARE(sys->column("sys_password"), -1);
        QCOMPARE(sys->columns.size(), std::size_t(9));
        QCOMPARE(adventure.table("Objects")->columns.size(), std::size_t(6));
        // The save and walkthrough tables are left out of the release.
        QVERIFY(!adventure.table("Saves") && !adventure.table("SavesObjects") && !adventure.table("Walkthroughs"));
        // Not even the first 24 characters of the stored password form appear anywhere in the
        // JSON.
        QVERIFY(!json.contains(AdventurePassword::storedForm(QStringLiteral("Open Sesame")).left(24).toUtf8()));
        cn->Close();
    }

    // The engine's loader tells a Null from an empty text: so does the page.
    void emptyAndNullStayApart()
    {
        // Built by hostileAdventure, whose objects 1, 2 and 3 hold an astral description, empty
        // texts and Nulls.
        const ConnectionPtr cn = AdventureFile::open(hostileAdventure(path("apart.sk")));
        const QByteArray json = WebRelease::adventureJson(*cn);
        cn->Close();
        const AdventureData::Adventure a = AdventureData::read(std::string_view(json.constData(), std::size_t(json.size())));
        const AdventureData::Table& objects = *a.table("Objects");
        // The column is looked up in capitals. The reader treats column names without regard to
        // case, as the "twice a column" row of refusedWithItsPlace also shows.
        const int desc = objects.column("OBJ_DESC");
        QVERIFY(desc >= 0);
        // Finds an object by the number in its first column. The reference points into
        // objects.rows, which lives as long as a.
        const auto row = [&](qint64 id) -> const std::vector<Value>& {
            for (const auto& r : objects.rows)
                if (r[0].integer == id)
                    return r;
            return objects.rows.front();
        };
        // Object 2's empty description stays Text of length 0.
        QCOMPARE(int(row(2)[std::size_t(desc)].kind), int(Value::Kind::Text));
        QVERIFY(row(2)[std::size_t(desc)].text.empty());
        // Object 3's Null description stays Null.
        QVERIFY(row(3)[std::size_t(desc)].isNull());
        QCOMPARE(textOf(row(1)[std::size_t(desc)].text), QString::fromUcs4(U"a \U0001F600 gem"));
    }

    // Values no adventure table holds today keep their kind and every bit, read by the same writer.
    void everyKindExact_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QByteArray>("written"); // how it stands in the file
        // 2^53 - 1 is the largest integer every double holds exactly, so it stands as a plain
        // number. From 2^53 on, integers are tagged and written as strings; as a double, 2^53 + 1
        // would round to 2^53.
        QTest::newRow("2^53 - 1") << "9007199254740991" << QByteArray("9007199254740991");
        QTest::newRow("2^53") << "9007199254740992" << QByteArray("{\"int\":\"9007199254740992\"}");
        QTest::newRow("2^53 + 1") << "9007199254740993" << QByteArray("{\"int\":\"9007199254740993\"}");
        QTest::newRow("largest") << "9223372036854775807" << QByteArray("{\"int\":\"9223372036854775807\"}");
        QTest::newRow("smallest") << "-9223372036854775808" << QByteArray("{\"int\":\"-9223372036854775808\"}");
        QTest::newRow("-(2^53 - 1)") << "-9007199254740991" << QByteArray("-9007199254740991");
        // Reals are always tagged, even whole ones, and carry ".0", so 1.0 is never read back as
        // the integer 1.
        QTest::newRow("zero real") << "0.0" << QByteArray("{\"real\":0.0}");
        QTest::newRow("one real") << "1.0" << QByteArray("{\"real\":1.0}");
        QTest::newRow("tenth") << "0.1" << QByteArray("{\"real\":0.1}");
        // Negative zero keeps its sign; differs compares bits, so a lost sign fails.
        QTest::newRow("negative zero") << "-0.0" << QByteArray("{\"real\":-0.0}");
        QTest::newRow("largest real") << "1.7976931348623157e308" << QByteArray("{\"real\":1.7976931348623157e+308}");
        // The literal parses to the smallest subnormal, which the writer prints in its shortest
        // form.
        QTest::newRow("smallest subnormal") << "4.9406564584124654e-324" << QByteArray("{\"real\":5e-324}");
        // 9e999 overflows to infinity. JSON has no infinity, so it goes as a string inside the
        // real tag.
        QTest::newRow("infinity") << "9e999" << QByteArray("{\"real\":\"inf\"}");
        QTest::newRow("minus infinity") << "-9e999" << QByteArray("{\"real\":\"-inf\"}");
        // Bytes are written as lower-case hex, two digits each. An empty blob is an empty string,
        // still tagged as a blob.
        QTest::newRow("bytes") << "x'00ff7f'" << QByteArray("{\"blob\":\"00ff7f\"}");
        QTest::newRow("no bytes") << "x''" << QByteArray("{\"blob\":\"\"}");
        QTest::newRow("Null") << "NULL" << QByteArray("null");
        // Digits stored as text stay a JSON string, not a number.
        QTest::newRow("text of digits") << "'9223372036854775807'" << QByteArray("\"9223372036854775807\"");
        QTest::newRow("text with NUL") << "'a' || char(0) || 'b'" << QByteArray("\"a\\u0000b\"");
    }

    void everyKindExact()
    {
        QFETCH(QString, literal);
        QFETCH(QByteArray, written);
        // Each row seeds a fresh file, which is removed at the end so the next row seeds again.
        const ConnectionPtr cn = AdventureFile::open(TestSupport::seededAdventure(path("kinds.sk")));
        cn->Execute(QStringLiteral("CREATE TABLE Kinds(v)"));
        // Kinds has one untyped column, so each literal keeps the storage kind SQLite gives it.
        cn->Execute(QStringLiteral("INSERT INTO Kinds VALUES (%1)").arg(literal)); // the test's own literal
        // Only the Kinds table is written, under the adventure name "k".
        const QByteArray json = WebRelease::tablesJson(*cn, {QStringLiteral("Kinds")}, QStringLiteral("k"), QString(64, u'0'));
        // The exact encoded row is checked before the round trip, so both the file's form and the
        // value read back are pinned.
        QVERIFY2(json.contains("\"rows\":[[" + written + "]]"), json.constData());
        const AdventureData::Adventure a = AdventureData::read(std::string_view(json.constData(), std::size_t(json.size())));
        compareTable(*cn, *a.table("Kinds"));
        cn->Close();
        QFile::remove(path("kinds.sk"));
    }

    void refusedWithItsPlace_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("says");
        // head is a valid document up to its tables member, with a 64-character fingerprint. Each
        // row breaks one thing after it or inside it.
        const QByteArray head = "{\"format\":\"taleweave-web-adventure\",\"version\":1,\"name\":\"n\",\"fingerprint\":\""
                                + QByteArray(64, 'a') + "\",\"tables\":";
        // one wraps rows into a single table T with columns a and b and closes the document.
        const auto one = [&](const QByteArray& rows) { return head + "[{\"name\":\"T\",\"columns\":[\"a\",\"b\"],\"rows\":" + rows + "}]}"; };
        QTest::newRow("empty") << QByteArray() << "not JSON";
        // Cut at 60 bytes, the document ends partway through its head.
        QTest::newRow("cut short") << one("[[1,2]").left(60) << "not JSON";
        QTest::newRow("not an object") << QByteArray("[1]") << "an object was expected";
        QTest::newRow("other format") << QByteArray("{\"format\":\"x\",\"version\":1}") << "not a Taleweave adventure";
        // Only version 1 is read.
        QTest::newRow("other version") << QByteArray(head).replace("\"version\":1", "\"version\":2") + "[]}" << "another version";
        // Members the reader does not know are refused, not skipped.
        QTest::newRow("unknown member") << head + "[],\"extra\":1}" << "unknown member \"extra\"";
        QTest::newRow("bad fingerprint") << QByteArray(head).replace(QByteArray(64, 'a'), "xyz") + "[]}" << "fingerprint";
        QTest::newRow("short row") << one("[[1]]") << "table T, row 1";
        QTest::newRow("row not a list") << one("[{}]") << "table T, row 1";
        QTest::newRow("untagged real") << one("[[1.5,2]]") << "table T, row 1, a: a real must stand";
        // 2^53 as a plain number is refused, since a double cannot tell it from 2^53 + 1; it must
        // be tagged.
        QTest::newRow("untagged large integer") << one("[[9007199254740992,2]]") << "row 1, a: an integer beyond 2^53";
        QTest::newRow("untagged huge integer") << one("[[18446744073709551615,2]]") << "an integer beyond 2^53";
        // The reverse case: an integer within reach of a double may not be tagged, so each value
        // has only one form.
        QTest::newRow("tag of a small integer") << one("[[{\"int\":\"5\"},2]]") << "must stand as a plain number";
        // One past the largest 64-bit integer is refused, and so is a leading plus.
        QTest::newRow("integer past 64 bits") << one("[[{\"int\":\"9223372036854775808\"},2]]") << "is no 64-bit integer";
        QTest::newRow("integer with a plus") << one("[[{\"int\":\"+9223372036854775807\"},2]]") << "is no 64-bit integer";
        QTest::newRow("integer of letters") << one("[[1,{\"int\":\"12a\"}]]") << "row 1, b: \"12a\" is no 64-bit integer";
        QTest::newRow("real of text") << one("[[{\"real\":\"1.5\"},2]]") << "a real was expected";
        // Hex bytes need an even count of lower-case digits.
        QTest::newRow("odd bytes") << one("[[{\"blob\":\"abc\"},2]]") << "odd number";
        QTest::newRow("capital bytes") << one("[[{\"blob\":\"AB\"},2]]") << "lower-case hex";
        QTest::newRow("unknown tag") << one("[[{\"str\":\"x\"},2]]") << "unknown tag";
        QTest::newRow("two tags") << one("[[{\"int\":\"1\",\"real\":1},2]]") << "one member";
        // A boolean and a list are JSON values with no column kind.
        QTest::newRow("a boolean") << one("[[true,2]]") << "not a value";
        QTest::newRow("a list") << one("[[[1],2]]") << "row 1, a: not a value";
        QTest::newRow("a list in a list") << one("[[[[1]],2]]") << "nested deeper";
        // 100000 opening brackets are refused for depth with the same message as two levels.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') << "nested deeper";
        // An escaped lone high surrogate is no character, so the document is not JSON.
        QTest::newRow("lone surrogate") << one("[[\"\\ud800\",2]]") << "not JSON";
        // Bytes that are no UTF-8 are said as such, at the first of them (as the page says it).
        const auto notUtf8 = [&](const QByteArray& bytes) {
            // one appends "}]}" after its rows, so one("[[\"") minus those 3 bytes is the 0-based
            // offset where the inserted bytes begin. Adding 1 counts from 1.
            const qsizetype at = one("[[\"").size() - QByteArray("}]}").size() + 1; // counted from 1
            return std::pair(one("[[\"" + bytes + "\",2]]"),
                             QStringLiteral("adventure.json: the file: it is not UTF-8 text (byte %1 is not part of a character)").arg(at));
        };
        // Each sequence breaks UTF-8 in its own way, yet each is reported at the same place, its
        // first byte, even where only a later byte shows the fault.
        for (const auto& [name, bytes] : {std::pair("bad UTF-8", QByteArray("\xff")), std::pair("overlong", QByteArray("\xc0\xaf")),
                                          std::pair("surrogate", QByteArray("\xed\xa0\x80")),
                                          std::pair("past U+10FFFF", QByteArray("\xf4\x90\x80\x80")),
                                          std::pair("cut character", QByteArray("\xe2\x82")),
                                          std::pair("lone continuation", QByteArray("\x80"))}) {
            const auto [json, says] = notUtf8(bytes);
            QTest::newRow(name) << json << says;
        }
        // "a" and "A" count as the same column.
        QTest::newRow("twice a column") << QByteArray(head + "[{\"name\":\"T\",\"columns\":[\"a\",\"A\"],\"rows\":[]}]}") << "stands twice";
        QTest::newRow("twice a table")
            << QByteArray(head + "[{\"name\":\"T\",\"columns\":[\"a\"],\"rows\":[]},{\"name\":\"T\",\"columns\":[\"a\"],\"rows\":[]}]}")
            << "table T: it stands twice";
        QTest::newRow("no rows") << QByteArray(head + "[{\"name\":\"T\",\"columns\":[\"a\"]}]}") << "\"rows\" is missing";
    }

    void refusedWithItsPlace()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, says);
        try {
            // read must throw FormatError; returning normally fails the row.
            AdventureData::read(std::string_view(json.constData(), std::size_t(json.size())));
            QFAIL("read");
        } catch (const AdventureData::FormatError& e) {
            // Only part of the message is checked: the place and reason given in says.
            QVERIFY2(QString::fromUtf8(e.what()).contains(says), e.what());
        }
    }

    void textsConvertBothWays()
    {
        // All the hostile texts are joined into one string, so every kind of character passes
        // through the converters together.
        const QString s = hostileTexts().join(QString());
        const std::u16string u = s.toStdU16String();
        // The result must match Qt's own UTF-8 encoding and then decode back to the same UTF-16.
        QCOMPARE(QByteArray::fromStdString(AdventureData::toUtf8(u)), s.toUtf8());
        QCOMPARE(textOf(AdventureData::fromUtf8(AdventureData::toUtf8(u))), s);
    }
};

QTEST_GUILESS_MAIN(TestWebData)
#include "tst_webdata.moc"
