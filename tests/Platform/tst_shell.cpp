/*
 * Checks the shell host's startProgram, which runs a program with a list of arguments and writes
 * its output to a file, and the RecordingShell that takes the host's place while it lives.
 * Arguments full of shell syntax must reach /bin/echo unchanged. A missing, non-executable or
 * empty program must come back as not ok with an error, and no output file is made. Recording
 * shells nest: each records the calls made to it and puts back the host it replaced, and
 * setHost(nullptr) returns to the desktop host.
 */
#include "Platform/Shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Empty when the file cannot be opened yet, so the QTRY comparisons below keep polling until the
// started program has written it.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private slots:
    void argumentsArriveLiterally_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Each row would run something, or lose or merge arguments, if it met a shell.
        QTest::newRow("command substitution") << QStringList{"$(touch @x); rm -rf @y"};
        QTest::newRow("redirection") << QStringList{"> @x", "2>&1", "<", "|", "cat"};
        QTest::newRow("backticks and variables") << QStringList{"`touch @x`", "$HOME", "${PATH}"};
        QTest::newRow("separators") << QStringList{"a;", "touch @x", "&&", "b", "&"};
        QTest::newRow("quotes and blanks") << QStringList{"'single'", "\"double\"", " two  spaces "};
        QTest::newRow("empty argument") << QStringList{"", "after empty"};
        QTest::newRow("globs and escapes") << QStringList{"*", "?", "[a]", "\\n", "~"};
        QTest::newRow("unicode") << QStringList{QString::fromUtf8("Grüße 世界")};
    }

    void argumentsArriveLiterally()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString sideFile = dir.filePath(QStringLiteral("x"));
        const QString keptFile = dir.filePath(QStringLiteral("y"));
        const QString output = dir.filePath(QStringLiteral("out.txt"));
        // Placeholders are replaced before the call, so the program gets real paths inside the
        // arguments.
        for (QString& argument : arguments) {
            argument.replace(QStringLiteral("@x"), sideFile);
            argument.replace(QStringLiteral("@y"), keptFile);
        }
        {
            // The kept file exists so an rm that ran would have something to delete.
            QFile kept(keptFile);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            // Longer than any expected output, so a missing truncation shows.
            QFile stale(output);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            // 4096 bytes of 'z': if the output file were appended to rather than truncated, the
            // comparison below would fail.
            stale.write(QByteArray(4096, 'z'));
        }

        const Shell::Started started =
            Shell::host().startProgram(QStringLiteral("/bin/echo"), arguments, output);
        QVERIFY2(started.ok, qPrintable(started.error));

        // echo prints its arguments joined by single blanks, followed by a newline. For {"",
        // "after empty"} that is " after empty\n", so a lost empty argument shows as a missing
        // leading blank.
        const QByteArray expected = arguments.join(QLatin1Char(' ')).toUtf8() + '\n';
        // The program runs apart from the test, so the output is polled until it matches or the
        // wait runs out.
        QTRY_COMPARE(contents(output), expected);
        QVERIFY(!QFile::exists(sideFile));
        QVERIFY(QFile::exists(keptFile));
    }

    void programFoundOnPath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString output = dir.filePath(QStringLiteral("out.txt"));
        // A bare name with no folder must be looked up on PATH.
        const Shell::Started started =
            Shell::host().startProgram(QStringLiteral("echo"), {QStringLiteral("hi")}, output);
        QVERIFY2(started.ok, qPrintable(started.error));
        QTRY_COMPARE(contents(output), QByteArray("hi\n"));
    }

    void missingProgramIsReported_data()
    {
        QTest::addColumn<QString>("program");
        // "@" becomes the temporary folder, so each row points at a path in it.
        QTest::newRow("no such path") << "@/no-such-program";
        QTest::newRow("not on the path") << "taleweave-no-such-program";
        // The file exists but was made with ordinary write permission, with no execute bit.
        QTest::newRow("not executable") << "@/plain.txt";
        QTest::newRow("a folder") << "@";
        QTest::newRow("empty") << "";
    }

    void missingProgramIsReported()
    {
        QFETCH(QString, program);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile plain(dir.filePath(QStringLiteral("plain.txt")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write("echo hi\n");
        }
        program.replace(QLatin1Char('@'), dir.path());
        const QString output = dir.filePath(QStringLiteral("out.txt"));

        const Shell::Started started = Shell::host().startProgram(program, {}, output);
        QVERIFY(!started.ok);
        QVERIFY(!started.error.isEmpty());
        // A program that never started leaves no output file behind.
        QVERIFY(!QFile::exists(output));
    }

    void recordingShellRecordsAndRestores()
    {
        Shell::Host* const desktop = &Shell::host();
        {
            // Building a RecordingShell makes it the host at once, and leaving its scope puts back
            // whatever host it replaced.
            Shell::RecordingShell outer;
            QCOMPARE(&Shell::host(), &outer);
            {
                Shell::RecordingShell inner;
                QCOMPARE(&Shell::host(), &inner);
                // nextResult is what startProgram answers and openResult is what openUrl answers;
                // here both refuse.
                inner.nextResult = {false, QStringLiteral("refused")};
                inner.openResult = false;

                const Shell::Started started = Shell::host().startProgram(
                    QStringLiteral("/bin/echo"), {QStringLiteral("$(x)")}, QStringLiteral("o"));
                QVERIFY(!started.ok);
                QCOMPARE(started.error, QStringLiteral("refused"));
                QVERIFY(!Shell::host().openUrl(QUrl(QStringLiteral("mailto:a@b.example"))));

                // Both calls are recorded. An opened URL is kept as the program, with no
                // arguments.
                QCOMPARE(inner.calls.size(), 2);
                QCOMPARE(inner.calls[0].program, QStringLiteral("/bin/echo"));
                QCOMPARE(inner.calls[0].arguments, QStringList{QStringLiteral("$(x)")});
                QCOMPARE(inner.calls[0].outputFile, QStringLiteral("o"));
                QCOMPARE(inner.calls[1].program, QStringLiteral("mailto:a@b.example"));
                QVERIFY(inner.calls[1].arguments.isEmpty());
            }
            QCOMPARE(&Shell::host(), &outer);
            // Without set results the outer recorder answers success, and it records only calls
            // made while it is the host.
            QVERIFY(Shell::host().startProgram(QStringLiteral("p"), {}, {}).ok);
            QVERIFY(Shell::host().openUrl(QUrl(QStringLiteral("https://example.com/"))));
            QCOMPARE(outer.calls.size(), 2);
        }
        QCOMPARE(&Shell::host(), desktop);
    }

    void setHostNullRestoresDesktop()
    {
        Shell::Host* const desktop = &Shell::host();
        Shell::RecordingShell recorder;
        // Even with a recorder still alive, null puts the desktop host back, and setHost can
        // install the recorder again by hand.
        Shell::setHost(nullptr);
        QCOMPARE(&Shell::host(), desktop);
        Shell::setHost(&recorder);
        QCOMPARE(&Shell::host(), &recorder);
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
