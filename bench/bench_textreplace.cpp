#include "Common/Globals.h"

#include <QTest>

// Listing import strips markup from every line of a listing through ReplaceString.
class BenchTextReplace : public QObject {
    Q_OBJECT
private slots:
    void manyOccurrences()
    {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("word<br>other <BR> ");
        QBENCHMARK {
            const QString out = ReplaceString(text, QStringLiteral("<br>"), QStringLiteral("\n"), false);
            QVERIFY(!out.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(BenchTextReplace)
#include "bench_textreplace.moc"
