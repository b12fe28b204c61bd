/*
 * Checks a settings store that keeps typed values, numbers and text, in an INI file. Each value
 * must read back with its kind from the store that wrote it and from one opened afresh. Backslash
 * and slash must separate key parts alike. Absent, removed or malformed entries must read as
 * Missing, and sync must report files it cannot save or parse. Every test uses one file in a
 * temporary folder that init deletes before each test. writeRaw lets a test put exact bytes there,
 * and the last test repoints the shared instance and then returns it to the user's own file.
 */
#include "Platform/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using Value = SettingsStore::Value;

// Each test starts from an empty file, so no test depends on what an earlier one wrote.
class TestSettingsStore : public QObject {
    Q_OBJECT

private:
    // The single file the tests share; it lives in m_dir, which lasts as long as the test object.
    QString iniFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    // Truncates first, so the file holds exactly these bytes and nothing left from a longer
    // earlier file; this is how tests feed the store lines it would never write itself.
    void writeRaw(const QByteArray& contents)
    {
        QFile file(iniFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), contents.size());
    }

    // The kind is always compared, but the number only for Number and the text only for Text. The
    // field a kind does not use may hold anything, and a Missing value is judged by its kind
    // alone.
    static void compareValue(const Value& actual, Value::Kind kind, qint32 number,
                             const QString& text)
    {
        QCOMPARE(actual.kind, kind);
        if (kind == Value::Number)
            QCOMPARE(actual.number, number);
        if (kind == Value::Text)
            QCOMPARE(actual.text, text);
    }

    // Made once for the whole run; its folder stays, so init removes only the file inside it.
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Removing a file that does not exist simply fails, so the first test starts the same way
        // as the rest.
        QFile::remove(iniFile());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Value::Kind>("kind");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("text");

        // The two ends of the qint32 range, to show that a number keeps all 32 bits through the
        // file.
        const qint32 lowest = std::numeric_limits<qint32>::min();
        const qint32 highest = std::numeric_limits<qint32>::max();
        // "0123" written as text must come back as text, not as the number 123: the kind is stored
        // with the value and not guessed from how it looks.
        QTest::newRow("leading zeros stay text") << "Top" << Value::Text << 0 << "0123";
        QTest::newRow("number") << "Top" << Value::Number << 1200 << QString();
        QTest::newRow("minus one") << "Top" << Value::Number << -1 << QString();
        QTest::newRow("negative") << "Top" << Value::Number << -4711 << QString();
        QTest::newRow("zero") << "Top" << Value::Number << 0 << QString();
        QTest::newRow("lowest") << "Top" << Value::Number << lowest << QString();
        QTest::newRow("highest") << "Top" << Value::Number << highest << QString();
        QTest::newRow("empty text") << "Top" << Value::Text << 0 << QString();
        QTest::newRow("digits with blanks") << "Top" << Value::Text << 0 << " 42 ";
        // The file keeps numbers as "dword:" and text as "sz:" (see the malformed rows), so text
        // that itself starts like a number entry must still read back as text.
        QTest::newRow("prefix-like text") << "Top" << Value::Text << 0 << "dword:5";
        QTest::newRow("equals and semicolon") << "Top" << Value::Text << 0 << "a=b; c";
        QTest::newRow("comma") << "Top" << Value::Text << 0 << "one,two";
        QTest::newRow("quotes") << "Top" << Value::Text << 0 << "\"quoted\" 'x'";
        QTest::newRow("backslashes") << "Top" << Value::Text << 0 << "C:\\dir\\";
        QTest::newRow("line breaks") << "Top" << Value::Text << 0 << "one\ntwo\r\nthree\n";
        QTest::newRow("control characters") << "Top" << Value::Text << 0 << "a\tb\x01" "c";
        QTest::newRow("blanks at the ends") << "Top" << Value::Text << 0 << "  padded\t ";
        QTest::newRow("only blanks") << "Top" << Value::Text << 0 << "   ";
        // Text beginning with "@" must stay plain text and not be read as a typed entry.
        QTest::newRow("at sign") << "Top" << Value::Text << 0 << "@Variant(x)";
        QTest::newRow("unicode") << "Top" << Value::Text << 0
                                 << QString::fromUtf8("Grüße, 世界 \xF0\x9F\x90\x89");
        // A backslash path must become nested groups and still round-trip.
        QTest::newRow("backslash path") << "Software\\Taleweave\\Top" << Value::Number << 7
                                        << QString();
        QTest::newRow("mixed separators") << "Software\\Taleweave/Recent Files/File 1"
                                          << Value::Text << 0 << "/home/u/a b.twa";
        // Blanks at the ends of key parts are kept: the missing rows show that a key written with
        // " Top " is not found as "Top".
        QTest::newRow("key with blanks at the ends") << " Spaced /  Name " << Value::Text << 0
                                                     << "kept";
        QTest::newRow("unicode key") << "Grüße/ключ" << Value::Number << 3 << QString();
    }

    void roundTrip()
    {
        QFETCH(QString, key);
        QFETCH(Value::Kind, kind);
        QFETCH(qint32, number);
        QFETCH(QString, text);

        SettingsStore writer(iniFile());
        if (kind == Value::Number)
            writer.writeNumber(key, number);
        else
            writer.writeText(key, text);
        // The write must reach the disk before the second read below opens the file.
        QVERIFY(writer.sync());

        // This read may be answered by the writer's own memory; the next one can only pass if the
        // file holds the value.
        compareValue(writer.read(key), kind, number, text);
        // A later run of the program opens the file afresh.
        compareValue(SettingsStore(iniFile()).read(key), kind, number, text);
    }

    // A key written with backslashes is found under the same path written with slashes.
    void separatorsAreEquivalent()
    {
        SettingsStore store(iniFile());
        store.writeText(QStringLiteral("Software\\Taleweave\\Top"), QStringLiteral("x"));
        compareValue(store.read(QStringLiteral("Software/Taleweave/Top")), Value::Text, 0,
                     QStringLiteral("x"));
    }

    void missing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("never written") << "Software/Taleweave/Other";
        // The path names a group that holds a value, not a value itself.
        QTest::newRow("a group, not a value") << "Software/Taleweave";
        // The stored key has blanks around "Top", so this trimmed form names nothing.
        QTest::newRow("trimmed key") << "Software/Taleweave/Top";
        QTest::newRow("empty key") << "";
        // Once the separators are taken away, nothing is left to name a value.
        QTest::newRow("only separators") << "/\\";
    }

    void missing()
    {
        QFETCH(QString, key);
        SettingsStore store(iniFile());
        // Written with blanks around the last part, so the trimmed row above misses.
        store.writeNumber(QStringLiteral("Software/Taleweave/ Top "), 1);
        QCOMPARE(store.read(key).kind, Value::Missing);
    }

    void overwriteChangesKind()
    {
        SettingsStore store(iniFile());
        const QString key = QStringLiteral("Software/Taleweave/Top");
        // Each write replaces both value and kind: after the text "1200" a fresh store reads Text,
        // not Number 1200, and a later number turns it back to Number.
        store.writeNumber(key, 1200);
        store.writeText(key, QStringLiteral("1200"));
        compareValue(SettingsStore(iniFile()).read(key), Value::Text, 0, QStringLiteral("1200"));
        store.writeNumber(key, 5);
        compareValue(SettingsStore(iniFile()).read(key), Value::Number, 5, {});
    }

    void removedValueIsMissing()
    {
        SettingsStore store(iniFile());
        store.writeNumber(QStringLiteral("A/Keep"), 1);
        store.writeNumber(QStringLiteral("A/Gone"), 2);
        // The backslash form removes the entry written with slashes, and its sibling under A
        // stays.
        store.remove(QStringLiteral("A\\Gone"));
        SettingsStore fresh(iniFile());
        QCOMPARE(fresh.read(QStringLiteral("A/Gone")).kind, Value::Missing);
        compareValue(fresh.read(QStringLiteral("A/Keep")), Value::Number, 1, {});
    }

    // Every line sits in the [Taleweave] group, so the test reads it as Taleweave/Top. Only "sz:"
    // text, or "dword:" followed by plain decimal digits within qint32, counts as a value. So
    // 2147483648, one past the qint32 maximum, is malformed, and so are a sign, blanks, hex,
    // another case or an unknown prefix.
    void malformedValueIsMissing_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("no prefix") << QByteArray("Top=1200");
        QTest::newRow("unknown prefix") << QByteArray("Top=qword:1200");
        QTest::newRow("number with letters") << QByteArray("Top=dword:12x");
        QTest::newRow("number with blanks") << QByteArray("Top=\"dword: 12\"");
        QTest::newRow("number with plus") << QByteArray("Top=dword:+12");
        QTest::newRow("empty number") << QByteArray("Top=dword:");
        QTest::newRow("number too large") << QByteArray("Top=dword:2147483648");
        QTest::newRow("hexadecimal number") << QByteArray("Top=dword:0x10");
        // Unquoted, the comma splits the entry into a list, and a list is not one of the store's
        // values.
        QTest::newRow("read as a list") << QByteArray("Top=sz:a,b");
        QTest::newRow("foreign type") << QByteArray("Top=@Rect(1 2 3 4)");
        QTest::newRow("prefix in other case") << QByteArray("Top=SZ:x");
    }

    void malformedValueIsMissing()
    {
        QFETCH(QByteArray, line);
        // The good entry in another group shows that one bad line does not spoil the rest of the
        // file.
        writeRaw("[Software]\nOk=sz:fine\n[Taleweave]\n" + line + "\n");
        const SettingsStore store(iniFile());
        QCOMPARE(store.read(QStringLiteral("Taleweave/Top")).kind, Value::Missing);
        compareValue(store.read(QStringLiteral("Software/Ok")), Value::Text, 0,
                     QStringLiteral("fine"));
    }

    void syncReportsFailure()
    {
        // A folder cannot be made inside a plain file, so the settings cannot be saved.
        writeRaw("not a folder");
        // The folder part of this path is the plain file just written, so the store has nowhere to
        // save.
        SettingsStore store(m_dir.filePath(QStringLiteral("settings.ini/inner.ini")));
        store.writeNumber(QStringLiteral("A/B"), 1);
        QVERIFY(!store.sync());

        // A file in the same folder saves, so the failure above comes from the path alone.
        SettingsStore good(m_dir.filePath(QStringLiteral("good.ini")));
        good.writeNumber(QStringLiteral("A/B"), 1);
        QVERIFY(good.sync());
    }

    void syncReportsMalformedFile()
    {
        // The group header is never closed; sync reports the unreadable file as a failure rather
        // than passing it by.
        writeRaw("[Broken\nTop=sz:x\n");
        SettingsStore store(iniFile());
        QVERIFY(!store.sync());
    }

    void instanceCanBeRepointed()
    {
        // A default-built store names the user's own file; this is kept so the end of the test can
        // check it comes back.
        const QString userFile = SettingsStore().fileName();
        SettingsStore::setInstanceFile(iniFile());
        SettingsStore::instance().writeText(QStringLiteral("A/B"), QStringLiteral("seen"));
        compareValue(SettingsStore(iniFile()).read(QStringLiteral("A/B")), Value::Text, 0,
                     QStringLiteral("seen"));
        // An empty name returns the instance to the user's file.
        SettingsStore::setInstanceFile({});
        QCOMPARE(SettingsStore::instance().fileName(), userFile);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
