// The prompts layer without widgets: what a headless path gets with no host installed, and
// which host answers as scripted hosts come and go.

#include "Platform/Prompts.h"
#include "Platform/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Prompts;

Q_DECLARE_METATYPE(Prompts::Buttons)

namespace {

// Answers every box Ok and counts the calls.
class CountingHost final : public Host {
public:
    int calls = 0;
    Answer message(const MessageBox&) override { return ++calls, Ok; }
    std::optional<QString> input(const InputBox&) override { return ++calls, std::nullopt; }
    std::optional<QString> file(const FileDialog&) override { return ++calls, std::nullopt; }
    std::optional<QColor> colour(const QColor&, const QString&) override { return ++calls, std::nullopt; }
    std::optional<QFont> font(const QFont&, const QString&) override { return ++calls, std::nullopt; }
    int exec(QDialog&) override { return ++calls, 0; }
};

void expectReport(const QString& what, const QString& title)
{
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^No prompts host is installed: the %1 \"%2\"")
                                                               .arg(what, QRegularExpression::escape(title))));
}

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(!setHost(nullptr)); }

    // With no host, a box is reported and declined, never shown.
    void noHostDeclinesBoxes_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << Buttons::OkOnly << int(Ok);
        QTest::newRow("ok cancel") << Buttons::OkCancel << int(Cancel);
        QTest::newRow("abort retry ignore") << Buttons::AbortRetryIgnore << int(Abort);
        QTest::newRow("yes no cancel") << Buttons::YesNoCancel << int(Cancel);
        QTest::newRow("yes no") << Buttons::YesNo << int(No);
        QTest::newRow("retry cancel") << Buttons::RetryCancel << int(Cancel);
    }

    void noHostDeclinesBoxes()
    {
        QFETCH(Buttons, buttons);
        QFETCH(int, answer);
        expectReport(QStringLiteral("message box"), QStringLiteral("Overwrite"));
        // The default button (Yes here, where there is one) is not what a box nobody saw answers.
        QCOMPARE(int(msgBox(QStringLiteral("Overwrite it?"), buttons, Icon::Question, QStringLiteral("Overwrite"), 1)),
                 answer);
    }

    void noHostCancelsDialogs()
    {
        expectReport(QStringLiteral("input box"), QStringLiteral("Password"));
        QCOMPARE(host().input({QStringLiteral("Type it"), QStringLiteral("Password"), {}, true}), std::nullopt);
        expectReport(QStringLiteral("file dialog"), QStringLiteral("Open"));
        QCOMPARE(host().file({FileDialog::Open, QStringLiteral("Open"), QStringLiteral("*.sk"), {}}), std::nullopt);
        expectReport(QStringLiteral("colour dialog"), QStringLiteral("Colour"));
        QCOMPARE(host().colour(Qt::red, QStringLiteral("Colour")), std::nullopt);
        expectReport(QStringLiteral("font dialog"), QStringLiteral("Font"));
        QCOMPARE(host().font(QFont(), QStringLiteral("Font")), std::nullopt);
    }

    // The newest scripted host answers; when the last one ends, the host that was installed
    // before the first answers again.
    void scriptedHostsRestoreTheInstalledOne()
    {
        CountingHost installed;
        setHost(&installed);
        {
            auto first = std::make_unique<ScriptedPrompts>();
            ScriptedPrompts second;
            QCOMPARE(&host(), &second);
            first.reset();
            QCOMPARE(&host(), &second);
            msgBox(QStringLiteral("x"), Buttons::OkOnly, Icon::None, QStringLiteral("t"));
            QCOMPARE(second.shown().size(), 1);
        }
        QCOMPARE(&host(), &installed);
        msgBox(QStringLiteral("x"), Buttons::OkOnly, Icon::None, QStringLiteral("t"));
        QCOMPARE(installed.calls, 1);
        setHost(nullptr);
    }

    // The scripted host records a box's details with its text.
    void scriptedHostRecordsDetails()
    {
        ScriptedPrompts prompts;
        MessageBox box;
        box.text = QStringLiteral("Summary");
        box.title = QStringLiteral("t");
        box.details = QStringLiteral("first\nsecond");
        host().message(box);
        msgBox(QStringLiteral("plain"), Buttons::OkOnly, Icon::None, QStringLiteral("t"));
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown()[0].details, QStringLiteral("first\nsecond"));
        QCOMPARE(prompts.shown()[1].details, QString());
    }

    // A command asks before it writes over what is at the path the user named, and only a
    // Yes lets it; a path with nothing there, or a folder, is not asked about.
    void mayReplaceAsksFirst_data()
    {
        QTest::addColumn<QString>("there"); // "file", "link to nothing", "folder" or "nothing"
        QTest::addColumn<int>("answer");    // 0: nothing queued
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a file, yes") << "file" << int(Yes) << true << true;
        QTest::newRow("a file, no") << "file" << int(No) << true << false;
        QTest::newRow("a file, the default") << "file" << 0 << true << false;
        QTest::newRow("a link to nothing, no") << "link to nothing" << int(No) << true << false;
        QTest::newRow("a folder") << "folder" << 0 << false << true;
        QTest::newRow("nothing") << "nothing" << 0 << false << true;
    }

    void mayReplaceAsksFirst()
    {
        QFETCH(QString, there);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        if (there == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        } else if (there == QLatin1String("link to nothing")) {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.txt")), path));
        } else if (there == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out.txt")));
        }
        ScriptedPrompts prompts;
        if (answer)
            prompts.queueAnswer(Answer(answer));
        QCOMPARE(mayReplace(path, QStringLiteral("Export")), allowed);
        QCOMPARE(prompts.shown().size(), asked ? 1 : 0);
        if (!asked)
            return;
        const Shown& box = prompts.shown().first();
        QCOMPARE(box.text, QDir::toNativeSeparators(path) + QStringLiteral(" already exists. Do you want to replace it?"));
        QCOMPARE(box.title, QStringLiteral("Export"));
        QCOMPARE(box.buttons, Buttons::YesNo);
        QCOMPARE(box.defaultButton, 2);
        QCOMPARE(box.icon, Icon::Exclamation);
    }
};

QTEST_GUILESS_MAIN(TestPrompts)
#include "tst_prompts.moc"
