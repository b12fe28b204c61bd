// The play mode's scripted host answers every box as tw-tool play answers it (its headless
// host and scripted prompts), from the same "?" lines, and reports the same boxes; its random
// draws are the desktop's seeded ones; its colours are checked as the desktop's are.

#include "Common/Globals.h"
#include "Platform/QtText.h"
#include "Core/VbError.h"
#include "Engine/HeadlessHost.h"
#include "Platform/ScriptedPrompts.h"
#include "Walkthrough/AnswerNotation.h"
#include "web/runtime/Colours.h"
#include "web/runtime/ScriptedHost.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// One thing the engine asks: "box B D" (a message box of buttons B, default D), "input",
// "file", "choose", "error".
QString askDesktop(Prompts::ScriptedPrompts&, HeadlessHost& host, const QString& ask)
{
    // Splits the ask on single spaces, so w[0] is the kind of ask; a "box" ask must carry three
    // words, with w[1] read as the buttons and w[2] as the default, e.g. "box 4 2" is buttons 4
    // with default 2.
    const QStringList w = ask.split(u' ');
    // The desktop box's answer is returned as its number, so it can be compared as text with the
    // number the web host gives for the same box.
    if (w[0] == QLatin1String("box"))
        return QString::number(Prompts::msgBox(QStringLiteral("Text\r\nmore"), Prompts::Buttons(w[1].toInt()),
                                               Prompts::Icon::Question, QStringLiteral("Title"), w[2].toInt()));
    if (w[0] == QLatin1String("input")) {
        // An input answer becomes "text " followed by the typed text, or "none" when the optional
        // answer is empty, the same notation askWeb produces.
        const auto a = Prompts::host().input({QStringLiteral("Please type\nthe name"), QStringLiteral("Save"), {}});
        return a ? QStringLiteral("text ") + *a : QStringLiteral("none");
    }
    if (w[0] == QLatin1String("file")) {
        // A file answer uses the same "text …"/"none" notation, so a scripted path such as
        // "/tmp/a.sk" comes back as "text /tmp/a.sk".
        const auto a = Prompts::host().file({Prompts::FileDialog::Open, QString(), QStringLiteral("Scrivo Adventures (*.sk)"),
                                             QStringLiteral("*.sk")});
        return a ? QStringLiteral("text ") + *a : QStringLiteral("none");
    }
    if (w[0] == QLatin1String("choose")) {
        // The chooser reports only through these two globals, so both are reset before each call
        // to keep a choice from an earlier ask from leaking into this one.
        sSavedGameChoice.clear();
        bSavedGameChosen = true;
        host.showSavedGameChooser();
        // The result is "none" only when the chooser leaves "Cancel" as the choice and clears the
        // chosen flag; any other outcome, even an empty choice, is reported as text.
        return sSavedGameChoice == QLatin1String("Cancel") && !bSavedGameChosen ? QStringLiteral("none")
                                                                                 : QStringLiteral("text ") + sSavedGameChoice;
    }
    // Any other kind, "error" in the data, raises error 91 through ShowError, and the number it
    // returns is what gets compared.
    return QString::number(ShowError(91, QStringLiteral("Object variable not set"), QStringLiteral("ProcessRequest")));
}

// Makes the same asks of Web::ScriptedHost with the same texts, buttons and defaults, so its
// results can be compared string for string with askDesktop's.
QString askWeb(Web::ScriptedHost& host, const QString& ask)
{
    const QStringList w = ask.split(u' ');
    // Turns an optional Core::Text into the same "text …"/"none" notation askDesktop builds from
    // QString answers.
    const auto text = [](const std::optional<Core::Text>& a) {
        return a ? QStringLiteral("text ") + Core::toQString(*a) : QStringLiteral("none");
    };
    if (w[0] == QLatin1String("box"))
        return QString::number(host.messageBox(Core::Text(u"Text\r\nmore"), Core::Buttons(w[1].toInt()), Core::Icon::Question,
                                               Core::Text(u"Title"), w[2].toInt()));
    if (w[0] == QLatin1String("input"))
        return text(host.inputBox(Core::Text(u"Please type\nthe name"), Core::Text(u"Save"), {}));
    if (w[0] == QLatin1String("file"))
        return text(host.chooseAdventureFile());
    if (w[0] == QLatin1String("choose"))
        return text(host.chooseSavedGame({}));
    return QString::number(host.showError(91, Core::Text(u"Object variable not set"), Core::Text(u"ProcessRequest")));
}

} // namespace

// Checks the web runtime's ScriptedHost against the desktop pieces: answers and box reports, the
// reading of answer lines, seeded random draws, the fake clock and colours.
class TestScriptedHost : public QObject {
    Q_OBJECT

private slots:
    // Each row holds a script of "?" lines, queued on both sides first, and then the asks made of
    // both; "defaults" queues nothing, so every ask meets each side's default answer.
    void answersAsTwToolPlay_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("asks");
        // Buttons: 0 OkOnly, 1 OkCancel, 2 AbortRetryIgnore, 3 YesNoCancel, 4 YesNo, 5 RetryCancel.
        QTest::newRow("defaults") << QStringList{} << QStringList{"box 4 2", "box 0 1", "input", "choose", "file", "error"};
        QTest::newRow("buttons") << QStringList{"?yes", "?NO", "?ok", "?retry", "?Ignore"}
                                 << QStringList{"box 4 1", "box 3 1", "box 1 2", "box 5 2", "error"};
        // Answers that the box does not offer, such as "?yes" for an OK-only box, must be handled
        // alike on both sides; only equality is checked, not what the answer turns into.
        QTest::newRow("an answer the box does not offer") << QStringList{"?yes", "?cancel", "?cancel"}
                                                          << QStringList{"box 0 1", "box 4 2", "box 3 1"};
        QTest::newRow("texts") << QStringList{"?text  my game ", "?cancel", "?yes", "?text /tmp/a.sk"}
                               << QStringList{"input", "input", "input", "file"};
        QTest::newRow("a text for a box") << QStringList{"?text x"} << QStringList{"box 4 1", "input"};
        QTest::newRow("choosers") << QStringList{"?choose Cellar", "?choose", "?choose  two words"}
                                  << QStringList{"choose", "choose", "choose", "choose"};
        // On the desktop "?choose Attic" goes to the host's choices list, not to the prompt queue,
        // so the box meets "?no" and the later chooser meets "Attic"; the web host must consume
        // answers in that same order.
        QTest::newRow("chooser answers wait for their chooser")
            << QStringList{"?choose Attic", "?no"} << QStringList{"box 4 1", "choose"};
        QTest::newRow("error retried then aborted") << QStringList{"?retry", "?abort", "?ignore"}
                                                    << QStringList{"error", "error", "error"};
    }

    void answersAsTwToolPlay()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, asks);
        Prompts::ScriptedPrompts prompts;
        HeadlessHost desktop;
        Web::ScriptedHost web;
        // Each line is parsed twice: by Walkthrough::parseAnswer for the desktop, where Choose
        // answers go to the HeadlessHost and every other kind is queued on the ScriptedPrompts,
        // and by Web::parseAnswer for the web host, which takes every answer on its own queue.
        for (const QString& line : script) {
            const auto a = Walkthrough::parseAnswer(line);
            QVERIFY(a);
            switch (a->kind) {
            case Walkthrough::BoxAnswer::Button: prompts.queueAnswer(a->button); break;
            case Walkthrough::BoxAnswer::Cancel: prompts.queueCancel(); break;
            case Walkthrough::BoxAnswer::Text: prompts.queueText(a->text); break;
            case Walkthrough::BoxAnswer::Choose: desktop.choices.push_back(a->text); break;
            }
            const auto b = Web::parseAnswer(Core::fromQString(line));
            QVERIFY(b);
            web.queue(*b);
        }
        // Asks are compared one at a time, in order, so both sides consume their queued answers in
        // step.
        for (const QString& ask : asks)
            QCOMPARE(askWeb(web, ask), askDesktop(prompts, desktop, ask));

        // Builds the desktop's record of shown boxes in the form web.boxReport must match: one
        // "[box] title: text" line for each box.
        QString report;
        for (const Prompts::Shown& s : prompts.shown()) {
            QString title = s.title, text = s.text;
            for (QString* t : {&title, &text}) {
                // CRLF is replaced before the lone characters, so "Text\r\nmore" becomes one
                // literal backslash-n and not two.
                t->replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
                t->replace(u'\n', QStringLiteral("\\n"));
                t->replace(u'\r', QStringLiteral("\\n"));
            }
            report += QStringLiteral("[box] ") + title + QStringLiteral(": ") + text + u'\n';
        }
        QCOMPARE(QString::fromStdString(web.boxReport()), report);
    }

    void readsAnswerLinesAsTheDesktop_data()
    {
        QTest::addColumn<QString>("line");
        // The lines cover case variants, blanks around texts, a bare "?", unknown words, a line
        // without "?" and non-ASCII text after an upper-cased keyword, so both accepted and
        // refused lines are checked.
        for (const char* line : {"?yes", "?YES", "?no", "?ok", "?cancel", "?abort", "?retry", "?ignore", "?text", "?text ",
                                 "?text a  b ", "?choose", "?choose Cellar", "?Choose x", "?maybe", "?", "? yes", "yes",
                                 "?yes please", "?TEXT İstanbul"})
            QTest::newRow(line) << QString::fromUtf8(line);
    }

    void readsAnswerLinesAsTheDesktop()
    {
        QFETCH(QString, line);
        const auto expected = Walkthrough::parseAnswer(line);
        const auto actual = Web::parseAnswer(Core::fromQString(line));
        // Both parsers must accept or both must refuse; kind, button and text are compared only
        // for accepted lines, with the enums compared as ints.
        QCOMPARE(bool(actual), bool(expected));
        if (!expected)
            return;
        QCOMPARE(int(actual->kind), int(expected->kind));
        QCOMPARE(int(actual->button), int(expected->button));
        QCOMPARE(Core::toQString(actual->text), expected->text);
    }

    void drawsTheDesktopsSeededFractions_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("1") << 1u;
        QTest::newRow("42") << 42u;
        QTest::newRow("max") << 0xFFFFFFFFu;
    }

    // For each seed, including 0xFFFFFFFF at the top of the 32-bit range, the first 1000 draws of
    // both hosts must be equal.
    void drawsTheDesktopsSeededFractions()
    {
        QFETCH(quint32, seed);
        HeadlessHost desktop(seed);
        Web::ScriptedHost web(seed);
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(web.random(), desktop.random());
    }

    void waitsMoveTheFakeClock()
    {
        Web::ScriptedHost web;
        web.waitFor(1500);
        web.waitFor(-5);
        web.waitFor(250);
        // Waits add to clockMs, and the expected 1750 is 1500 + 0 + 250, so the wait of -5 adds
        // nothing.
        QCOMPARE(web.clockMs, 1750LL);
    }

    // Colour values keep red in the low byte, so 0xFF gives "#ff0000" and 0x804020 gives
    // "#204080"; values with the top bit set are system colours, and an empty css marks a value
    // that must be refused.
    void coloursAsCss_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("css");
        QTest::newRow("black") << qint64(0) << "#000000";
        QTest::newRow("red") << qint64(0xFF) << "#ff0000";
        QTest::newRow("blue") << qint64(0xFF0000) << "#0000ff";
        QTest::newRow("mixed") << qint64(0x804020) << "#204080";
        QTest::newRow("window background") << qint64(0x80000005) << "#ffffff";
        QTest::newRow("window text") << qint64(0x80000008) << "#000000";
        QTest::newRow("tooltip background") << qint64(0x80000018) << "#ffffe1";
        QTest::newRow("beyond 24 bits") << qint64(0x1000000) << "";
        QTest::newRow("unknown system colour") << qint64(0x80000019) << "";
        QTest::newRow("negative") << qint64(-1) << "";
    }

    void coloursAsCss()
    {
        QFETCH(qint64, value);
        QFETCH(QString, css);
        // The qint64 is narrowed through quint32 to int32, so 0x80000005 keeps its bit pattern as
        // a negative number and -1 becomes all bits set.
        const Core::Colour colour{std::int32_t(quint32(value))};
        Web::ScriptedHost host;
        // A refused value must make cssColour throw VbError number 6 and make setForeColour throw
        // as well.
        if (css.isEmpty()) {
            try {
                (void)Web::cssColour(colour);
                QFAIL("no error");
            } catch (const VbError& e) {
                QCOMPARE(e.number, 6);
            }
            QVERIFY_THROWS_EXCEPTION(VbError, host.setForeColour(Core::StoryHost::AllText, colour));
            return;
        }
        QCOMPARE(QString::fromStdString(Web::cssColour(colour)), css);
        // An accepted colour must also be taken by setBackColour without throwing.
        host.setBackColour(Core::StoryHost::AllText, colour);
    }
};

QTEST_GUILESS_MAIN(TestScriptedHost)
#include "tst_scriptedhost.moc"
