/*
 * Pins Pbkdf2::derive to fixed hex results for a range of secrets, salts and round counts, and
 * checks AdventurePassword's stored forms. knownVectors runs once per row of knownVectors_data.
 * The stored-form tests verify that an earlier form and a freshly made one both match their
 * password, while near misses are refused.
 */
#include "Common/Format/AdventurePassword.h"
#include "Common/Format/Pbkdf2.h"

#include <QTest>

// The derivation behind the database password and the adventure password. Files and stored
// forms made by earlier builds must keep matching, so the values here are pinned.
class TestPbkdf2 : public QObject {
    Q_OBJECT

private slots:
    void knownVectors_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        // Held as hex text because the comparison uses toHex, which writes lowercase digits; 64
        // digits pin a 32-byte result, so a change of length fails too.
        QTest::addColumn<QByteArray>("expected"); // hex

        // The first three rows share secret and salt, so only the round count moves the result.
        QTest::newRow("one round") << "password" << QByteArray("salt") << 1
                                   << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("two rounds") << "password" << QByteArray("salt") << 2
                                    << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
        QTest::newRow("a file's rounds") << "password" << QByteArray("salt") << 4096
                                         << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        QTest::newRow("empty secret") << "" << QByteArray("salt") << 3
                                      << QByteArray("5ddf839afa2d5fb4be56e1a0f48917617559bef61ec122bfca1c7f75ac8f401d");
        // The salt is 16 raw bytes starting with a zero byte, so it must be passed by length, not
        // as text; the expected value also fixes how the non-ASCII secret is turned into bytes.
        QTest::newRow("secret beyond ASCII, as UTF-8")
            << QString::fromUtf8("Äpfel über Öl ✓") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f") << 10
            << QByteArray("3aadfa30c5ca9fe03dbb3ec01c124b0600d256558202606ed0f7c117710b493b");
    }

    void knownVectors()
    {
        QFETCH(QString, secret);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, expected);
        QCOMPARE(Pbkdf2::derive(secret, salt, iterations).toHex(), expected);
    }

    // A stored form written by an earlier build still matches its password, and only it.
    void storedFormMadeBefore()
    {
        const QString stored =
            QStringLiteral("pbkdf2-sha256$20000$ABEiM0RVZneImaq7zN3u/w==$oYnL4IfPuuYcDLN9ELtxQXgGJP66PvBgUh3DHMbHvQo=");
        QVERIFY(AdventurePassword::matches(stored, QStringLiteral("lantern")));
        // Matching is exact: a change of case alone is refused.
        QVERIFY(!AdventurePassword::matches(stored, QStringLiteral("Lantern")));
        QVERIFY(!AdventurePassword::matches(stored, QString()));
    }

    void newStoredFormMatches()
    {
        const QString stored = AdventurePassword::storedForm(QStringLiteral("lantern"));
        QVERIFY(stored.startsWith(QLatin1String("pbkdf2-sha256$20000$")));
        QVERIFY(AdventurePassword::matches(stored, QStringLiteral("lantern")));
        QVERIFY(!AdventurePassword::matches(stored, QStringLiteral("lanterns")));
    }
};

QTEST_GUILESS_MAIN(TestPbkdf2)
#include "tst_pbkdf2.moc"
