/*
 * Checks how SetRegValue and GetRegValue store values through SettingsStore, which init points at
 * a new ini file in a temporary folder before every test and every data row. A value is written,
 * the store is reopened on the same file, and both the type and the value read back are compared.
 * Booleans come back as -1 or 0, fractions as integers rounded half to even, and text exactly; a
 * missing value reads as empty text; a number beyond 32 bits throws Overflow and stores nothing.
 */
#include "Common/Registry.h"
#include "Platform/Database/QtVbError.h"
#include "Platform/SettingsStore.h"

#include <QTest>

class TestRegistry : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;

private slots:
    void init() { SettingsStore::setInstanceFile(dir.filePath(QStringLiteral("reg%1.ini").arg(++serial))); }
    // Runs once after all tests, so the store no longer names a file in the temporary folder,
    // which goes when the QTemporaryDir does.
    void cleanupTestCase() { SettingsStore::setInstanceFile({}); }

    void roundTrips_data()
    {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("digits stay text") << QVariant(QStringLiteral("0123")) << QVariant(QStringLiteral("0123"));
        QTest::newRow("number") << QVariant(1200) << QVariant(1200);
        QTest::newRow("true") << QVariant(true) << QVariant(-1);
        QTest::newRow("false") << QVariant(false) << QVariant(0);
        QTest::newRow("half to even, down") << QVariant(2.5) << QVariant(2);
        QTest::newRow("half to even, up") << QVariant(3.5) << QVariant(4);
        QTest::newRow("negative") << QVariant(-7) << QVariant(-7);
        QTest::newRow("path kept exactly") << QVariant(QStringLiteral("  /a b/c.sk ")) << QVariant(QStringLiteral("  /a b/c.sk "));
        QTest::newRow("empty text") << QVariant(QString()) << QVariant(QString());
    }

    void roundTrips()
    {
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Value"), written);
        // A later run reads the file anew.
        SettingsStore::setInstanceFile(SettingsStore::instance().fileName());
        const QVariant back = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Value"));
        // The type is compared on its own, so true must come back as the integer -1 and 2.5 as the
        // integer 2, not merely as values equal to them after conversion.
        QCOMPARE(back.typeId(), read.typeId());
        QCOMPARE(back, read);
    }

    void missingReadsAsEmptyText()
    {
        const QVariant v = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Nothing"));
        QCOMPARE(v.typeId(), QMetaType::QString);
        QVERIFY(v.toString().isEmpty());
        SetRegValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("Top"), 5);
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Top")), QVariant(QString()));
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("Top")), QVariant(5));
    }

    void numberTooLargeOverflows()
    {
        try {
            // 3.0e9 is above 2147483647, the largest 32-bit value.
            SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Top"), 3.0e9);
            QFAIL("stored");
        } catch (const VbError& e) {
            QCOMPARE(e.number, qint32(VbError::Overflow));
        }
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Top")), QVariant(QString()));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
