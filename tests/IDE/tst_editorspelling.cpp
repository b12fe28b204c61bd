// The spelling in the record editors and the verify window: misspelt words underlined as the
// text is shown and typed, the context menu's suggestions, "Add to Adventure's Words" and
// "Ignore", the settings editor's spelling language, and the verify window's Spelling
// section. Needs Debian's hunspell-en-us.

#include "Authoring/Spelling.h"
#include "Common/Format/StandardContent.h"
#include "IDE/AdventureSpelling.h"
#include "IDE/Editors/EditorFrame.h"
#include "IDE/Editors/SpellMarks.h"
#include "IDE/Editors/frmSystem.h"
#include "IDE/Tools/frmVerify.h"
#include "IdeFixture.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/StatementFaults.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>
#include <memory>

using namespace Prompts;

namespace {

// The adventure's own vocabulary word and object word, neither of them in the dictionary.
const QStringList kOwnWords = {QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (40, 'zorb')"),
                               QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES "
                                              "(9, 'a brass lamp', 'frob', 0)")};

struct KindRow {
    int kind;
    const char* table;
    const char* idColumn;
    const char* textColumn;
};

const KindRow& kindRow(int kind)
{
    static const KindRow rows[] = {{1, "Locations", "loc_id", "loc_desc"},
                                   {2, "Objects", "obj_id", "obj_desc"},
                                   {3, "Messages", "msg_id", "msg_text"},
                                   {6, "SysMsg", "sys_id", "sys_msg"}};
    for (const KindRow& r : rows)
        if (r.kind == kind)
            return r;
    return rows[0];
}

QString boxText(const QWidget* box)
{
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box))
        return memo->document()->toPlainText();
    return qobject_cast<const QLineEdit*>(box)->text();
}

QStringList markedWords(const QWidget* box)
{
    const QString text = boxText(box);
    QStringList out;
    for (const Spelling::Range& r : SpellMarks::marked(box))
        out << text.mid(r.start, r.length);
    return out;
}

// Where the box shows red, as the underline draws it: nothing else in an editor is red.
int redPixels(QWidget* box)
{
    QWidget* shown = box;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        shown = memo->viewport();
    const QImage image = shown->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > c.green() + 80 && c.red() > c.blue() + 80;
        }
    return red;
}

// The menu's entries by their text, a separator as "-".
QStringList menuTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

bool hasTable(const ConnectionPtr& cn, const QString& table)
{
    return cn->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = ?"), {table}).toInt() > 0;
}

} // namespace

class TestEditorSpelling : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    QString adventure(const QStringList& sql) { return session.seeded(kOwnWords + sql); }

    static qint64 rowid(frmMain2& w, int kind, int number)
    {
        const KindRow& k = kindRow(kind);
        return w.adventure()
            .connection()
            ->scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(QLatin1String(k.table), QLatin1String(k.idColumn)),
                     {number})
            .toLongLong();
    }

    // The text box of the kind's editor, opened on the record numbered `number`.
    static QWidget* openText(frmMain2& w, int kind, int number)
    {
        EditorFrame* e = IdeTest::openEditor<EditorFrame>(w, kind, rowid(w, kind, number));
        return e ? e->txtField.value(1) : nullptr;
    }

    static QString store(int kind, int number, const QString& text)
    {
        const KindRow& k = kindRow(kind);
        if (kind == 6)
            return QStringLiteral("UPDATE SysMsg SET sys_msg = '%1' WHERE sys_id = %2").arg(text).arg(number);
        if (kind == 2)
            return QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (%1, '%2', "
                                  "'clk', 0)")
                .arg(number)
                .arg(text);
        return QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, '%5')")
            .arg(QLatin1String(k.table), QLatin1String(k.idColumn), QLatin1String(k.textColumn))
            .arg(number)
            .arg(text);
    }

    static frmVerify* runVerify(frmMain2& w)
    {
        w.action(QStringLiteral("mnuVerify"))->trigger();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* v = dynamic_cast<frmVerify*>(top); v && v->isVisible())
                return v;
        return nullptr;
    }

private slots:
    void init() { session.init(); }
    void cleanup() { session.cleanup(); }

    // Misspelt words are underlined when the editor opens and as the author types; right
    // words, the vocabulary's and the objects' words are not.
    void misspeltWordsAreUnderlined_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("typedMarks");
        QTest::newRow("location, two lines") << 1 << "A damp cellr.\r\nA dusty vawlt; say zorb." << QStringList{"cellr", "vawlt"}
                                             << "Frob the wizzard" << QStringList{"wizzard"};
        QTest::newRow("object, one line") << 2 << "a woollen cloak" << QStringList{"woollen"} << "a frob and a zorb"
                                          << QStringList{};
        QTest::newRow("message") << 3 << "The troll snarfles at zorb." << QStringList{"snarfles"} << "A grumpled frob"
                                 << QStringList{"grumpled"};
        QTest::newRow("message, all right") << 3 << "The troll waits for the frob." << QStringList{} << "Zorb! Zorb's here"
                                            << QStringList{};
        QTest::newRow("system message") << 6 << "You see nothnig." << QStringList{"nothnig"} << "Nothing to tkae"
                                        << QStringList{"tkae"};
    }
    void misspeltWordsAreUnderlined()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(QStringList, marked);
        QFETCH(QString, typed);
        QFETCH(QStringList, typedMarks);
        IdeTest::OpenWindow fx(adventure({store(kind, 4, stored)}));
        auto& [prompts, w] = fx;
        QWidget* box = openText(w, kind, 4);
        QVERIFY(box);
        QCOMPARE(markedWords(box), marked);
        // What the marks are drawn with, and that they show.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) {
            for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
                for (const QTextLayout::FormatRange& f : b.layout()->formats())
                    QCOMPARE(f.format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
        }
        QCOMPARE(redPixels(box) > 0, !marked.isEmpty());
        // Showing the marks is no edit: OK has nothing new to write.
        auto* editor = qobject_cast<EditorFrame*>(box->window());
        QVERIFY(!editor->bDirty.contains(true));

        IdeTest::typeInto(box, typed);
        QCOMPARE(boxText(box), typed);
        QCOMPARE(markedWords(box), typedMarks);
        QCOMPARE(redPixels(box) > 0, !typedMarks.isEmpty());
        QVERIFY(prompts.shown().isEmpty());
    }

    // The context menu on a misspelt word: suggestions first, then "Add to Adventure's
    // Words" and "Ignore", then the box's standard entries; on a right word, the standard
    // entries alone.
    void contextMenuOffersTheSpelling_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("multi-line") << 3;
        QTest::newRow("one line") << 2;
    }
    void contextMenuOffersTheSpelling()
    {
        QFETCH(int, kind);
        IdeTest::OpenWindow fx(adventure({store(kind, 4, QStringLiteral("A woollen cloak"))}));
        auto& [prompts, w] = fx;
        QWidget* box = openText(w, kind, 4);
        QVERIFY(box);
        const std::unique_ptr<QMenu> standard(SpellMarks::menuFor(box, 0));
        const QStringList plain = menuTexts(standard.get());
        QVERIFY(std::any_of(plain.cbegin(), plain.cend(), [](const QString& t) { return t.startsWith(QLatin1String("&Copy")); }));
        QVERIFY(!plain.contains(QStringLiteral("&Ignore")));
        // Within the word and just after its last letter.
        for (const int at : {4, 9}) {
            const std::unique_ptr<QMenu> menu(SpellMarks::menuFor(box, at));
            const QStringList texts = menuTexts(menu.get());
            QCOMPARE(texts.mid(0, 6), (QStringList{"woolen", "swollen", "-", "&Add to Adventure's Words", "&Ignore", "-"}));
            QCOMPARE(texts.mid(6), plain);
        }
    }

    // A suggestion chosen replaces the word, as one edit that Undo takes back.
    void suggestionReplacesTheWord_data() { contextMenuOffersTheSpelling_data(); }
    void suggestionReplacesTheWord()
    {
        QFETCH(int, kind);
        IdeTest::OpenWindow fx(adventure({store(kind, 4, QStringLiteral("A woollen cloak"))}));
        auto& [prompts, w] = fx;
        QWidget* box = openText(w, kind, 4);
        QVERIFY(box);
        const std::unique_ptr<QMenu> menu(SpellMarks::menuFor(box, 5));
        QAction* woolen = actionNamed(menu.get(), QStringLiteral("woolen"));
        QVERIFY(woolen);
        woolen->trigger();
        QCOMPARE(boxText(box), QStringLiteral("A woolen cloak"));
        QCOMPARE(markedWords(box), QStringList{});
        auto* editor = qobject_cast<EditorFrame*>(box->window());
        QVERIFY(editor->bDirty[1]);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            memo->undo();
        else
            qobject_cast<QLineEdit*>(box)->undo();
        QCOMPARE(boxText(box), QStringLiteral("A woollen cloak"));
        QCOMPARE(markedWords(box), QStringList{"woollen"});
        QVERIFY(prompts.shown().isEmpty());
    }

    // "Add to Adventure's Words" is part of the editor's change: the word goes into the
    // adventure's own dictionary (made by it) with the editor's save, and every open editor
    // takes its marks off at once; "Ignore" takes them off for this run and stores nothing.
    void addOrIgnoreTakesTheMarksOff_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("stored");
        QTest::newRow("add") << "&Add to Adventure's Words" << true;
        QTest::newRow("ignore") << "&Ignore" << false;
    }
    void addOrIgnoreTakesTheMarksOff()
    {
        QFETCH(QString, choice);
        QFETCH(bool, stored);
        IdeTest::OpenWindow fx(adventure({store(3, 4, QStringLiteral("The troll snarfles.")),
                                          store(1, 1, QStringLiteral("Something snarfles; a dusty vawlt."))}));
        auto& [prompts, w] = fx;
        QWidget* message = openText(w, 3, 4);
        QWidget* location = openText(w, 1, 1);
        QVERIFY(message && location);
        QCOMPARE(markedWords(location), (QStringList{"snarfles", "vawlt"}));
        const ConnectionPtr cn = w.adventure().connection();
        QVERIFY(!hasTable(cn, QStringLiteral("AdventureWords")));

        std::unique_ptr<QMenu> menu(SpellMarks::menuFor(message, 12));
        QAction* chosen = actionNamed(menu.get(), choice);
        QVERIFY(chosen);
        chosen->trigger();
        menu.reset(); // the box owns it, and the box goes with its editor
        QCOMPARE(markedWords(message), QStringList{});
        QCOMPARE(redPixels(message), 0);
        QCOMPARE(markedWords(location), QStringList{"vawlt"});
        QVERIFY(!hasTable(cn, QStringLiteral("AdventureWords")));
        // Neither is an edit of the texts; the word added is a change of its editor's.
        auto* messageEditor = qobject_cast<EditorFrame*>(message->window());
        QVERIFY(!messageEditor->bDirty.contains(true));
        QVERIFY(!qobject_cast<EditorFrame*>(location->window())->bDirty.contains(true));
        QCOMPARE(messageEditor->hasChanges(), stored);
        messageEditor->cmdOK->click();
        QCOMPARE(hasTable(cn, QStringLiteral("AdventureWords")), stored);
        QCOMPARE(Spelling::addedWords(*cn), stored ? QStringList{"snarfles"} : QStringList{});
        // The verify window goes by the same checker.
        frmVerify* verify = runVerify(w);
        QVERIFY(verify);
        const QString log = verify->txtLog->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("\"vawlt\"")) && !log.contains(QStringLiteral("\"snarfles\"")), qPrintable(log));
        verify->close();
        QVERIFY(prompts.shown().isEmpty());
    }

    // A word added is gone with the editor's Cancel (No to its question) and with the Undo
    // of its save; a word the file cannot take goes to the save's error box, and the editor
    // stays open.
    void addedWordGoesWithTheChange_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("undone") << "undo";
        QTest::newRow("failed") << "fail";
    }
    void addedWordGoesWithTheChange()
    {
        QFETCH(QString, how);
        IdeTest::OpenWindow fx(adventure({store(3, 4, QStringLiteral("The troll snarfles."))}));
        auto& [prompts, w] = fx;
        QWidget* message = openText(w, 3, 4);
        QVERIFY(message);
        QPointer<EditorFrame> editor = qobject_cast<EditorFrame*>(message->window());
        std::unique_ptr<QMenu> menu(SpellMarks::menuFor(message, 12));
        QAction* add = actionNamed(menu.get(), QStringLiteral("&Add to Adventure's Words"));
        QVERIFY(add);
        add->trigger();
        menu.reset(); // the box owns it, and the box goes with its editor
        const ConnectionPtr cn = w.adventure().connection();
        if (how == QLatin1String("cancel")) {
            prompts.queueAnswer(Prompts::No);
            editor->cmdCancel->click();
            QCOMPARE(prompts.shown().size(), 1);
            QCOMPARE(prompts.shown()[0].text, QStringLiteral("Save changes to Message 4?"));
        } else if (how == QLatin1String("undo")) {
            editor->cmdOK->click();
            QCOMPARE(Spelling::addedWords(*cn), QStringList{"snarfles"});
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            w.action("mnuUndo")->trigger();
        } else {
            TestSupport::StatementFault fault(QStringLiteral("INSERT INTO AdventureWords"));
            prompts.queueAnswer(Prompts::Abort);
            editor->cmdOK->click();
            QCOMPARE(fault.failed(), 1);
            QCOMPARE(prompts.shown().size(), 1);
            QVERIFY2(prompts.shown()[0].text.contains(QStringLiteral("[cmdOK_Click]")), qPrintable(prompts.shown()[0].text));
            QVERIFY(editor && editor->isVisible() && editor->hasChanges());
        }
        QCOMPARE(Spelling::addedWords(*cn), QStringList{});
    }

    // A system message with its standard text is not marked, as Verify leaves it unchecked;
    // once the text differs it is, and the standard text typed back takes the marks off.
    void standardSystemMessageIsLeftUnmarked()
    {
        const QString standard = QStringLiteral("There isnt one of those here.");
        qint64 number = 0;
        while (StandardContent::standardSysMessage(number).value_or(standard) != standard)
            ++number;
        QCOMPARE(StandardContent::standardSysMessage(number), std::optional<QString>(standard));
        IdeTest::OpenWindow fx(adventure({}));
        auto& [prompts, w] = fx;
        QWidget* box = openText(w, 6, int(number));
        QVERIFY(box);
        QCOMPARE(boxText(box), standard);
        QCOMPARE(markedWords(box), QStringList{});
        QCOMPARE(redPixels(box), 0);
        {
            const std::unique_ptr<QMenu> menu(SpellMarks::menuFor(box, 8));
            QVERIFY(!actionNamed(menu.get(), QStringLiteral("&Ignore")));
        }
        IdeTest::typeInto(box, standard + QStringLiteral(" Dont."));
        QCOMPARE(markedWords(box), (QStringList{QStringLiteral("isnt"), QStringLiteral("Dont")}));
        {
            const std::unique_ptr<QMenu> menu(SpellMarks::menuFor(box, 8));
            QVERIFY(actionNamed(menu.get(), QStringLiteral("&Ignore")));
        }
        IdeTest::typeInto(box, standard);
        QCOMPARE(markedWords(box), QStringList{});
        QVERIFY(prompts.shown().isEmpty());
    }

    // A language without an installed dictionary marks nothing and says nothing while the
    // author types; the verify window's Spelling section says why nothing was checked.
    void languageWithoutDictionaryMarksNothing()
    {
        const QString path = adventure({store(3, 4, QStringLiteral("The troll snarfles."))});
        {
            const ConnectionPtr cn = Connection::open(path);
            QVERIFY(Spelling::setLanguage(*cn, QStringLiteral("xx_XX")).ok());
            cn->Close();
        }
        IdeTest::OpenWindow fx(path);
        auto& [prompts, w] = fx;
        QWidget* message = openText(w, 3, 4);
        QVERIFY(message);
        QCOMPARE(markedWords(message), QStringList{});
        IdeTest::typeInto(message, QStringLiteral("A grumpled wizzard"));
        QCOMPARE(markedWords(message), QStringList{});
        QCOMPARE(redPixels(message), 0);
        const std::unique_ptr<QMenu> menu(SpellMarks::menuFor(message, 4));
        QVERIFY(!actionNamed(menu.get(), QStringLiteral("&Ignore")));
        // The box says why: at the top of its menu, and in its tooltip after its own.
        const QString off = QStringLiteral("Spelling is off: no dictionary for xx_XX is installed. On Debian, the package "
                                           "hunspell-xx brings it.");
        QAction* first = menu->actions().value(0);
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("mnuSpellingOff"));
        QCOMPARE(first->text(), off);
        QVERIFY(!first->isEnabled());
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), message->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(qobject_cast<QPlainTextEdit*>(message)->viewport(), &hover);
        QVERIFY2(QToolTip::text().endsWith(off), qPrintable(QToolTip::text()));
        QToolTip::hideText();
        frmVerify* verify = runVerify(w);
        QVERIFY(verify);
        QVERIFY(verify->txtLog->toPlainText().endsWith(
            QStringLiteral("\n\nSpelling\n\nNo dictionary for xx_XX is installed, so the spelling was not checked.")));
        verify->close();
        QVERIFY(prompts.shown().isEmpty());
    }

    // The verify window's Spelling section follows the further checks, as tw-tool check
    // --spelling writes it, a word a record holds twice is one line, and a finding's line
    // double-clicked opens its record's editor.
    void verifyListsTheSpelling()
    {
        IdeTest::OpenWindow fx(adventure({store(3, 4, QStringLiteral("The troll snarfles. It snarfles again.")),
                                          store(2, 5, QStringLiteral("a woollen cloak"))}));
        auto& [prompts, w] = fx;
        frmVerify* verify = runVerify(w);
        QVERIFY(verify);
        const QString log = verify->txtLog->toPlainText();
        const QString object = QStringLiteral("[Objects] - Object [5] - Description - \"woollen\": woolen, swollen");
        const QString message = QStringLiteral("[Messages] - Message [4] - Message - \"snarfles\" (2 times): ");
        const qsizetype further = log.indexOf(QStringLiteral("\nFurther checks complete...\n"));
        const qsizetype spelling = log.indexOf(QStringLiteral("\n\nSpelling\n\n") + object + u'\n');
        QVERIFY2(further > 0 && spelling > further, qPrintable(log));
        QVERIFY(log.indexOf(message, spelling) > spelling);
        QCOMPARE(log.count(QStringLiteral("\"snarfles\"")), 1);
        QVERIFY(log.contains(QStringLiteral("\n\nSpelling complete...\nThere were ")));

        QTextBlock block = verify->txtLog->document()->begin();
        while (block.isValid() && !block.text().startsWith(message))
            block = block.next();
        QVERIFY(block.isValid());
        QTextBlock heading = block;
        while (heading.isValid() && heading.text() != QLatin1String("Spelling"))
            heading = heading.previous();
        QVERIFY(heading.isValid());
        QVERIFY(!verify->txtLog_DblClick(heading.blockNumber()));
        QVERIFY(verify->txtLog_DblClick(block.blockNumber()));
        auto* editor = qobject_cast<EditorFrame*>(w.colOpenForms.value(QStringLiteral("Cat3-")).data());
        QVERIFY(editor);
        QCOMPARE(editor->vBookmark, std::optional<qint64>(rowid(w, 3, 4)));
        verify->close();
        QVERIFY(prompts.shown().isEmpty());
    }

    // The settings editor shows the adventure's spelling language and saves another one with
    // OK; the language it had is not written, and a text that names no language is refused.
    void settingsEditorKeepsTheLanguage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: no language table
        QTest::addColumn<bool>("refused");
        QTest::newRow("as it was") << "en_US" << "" << false;
        QTest::newRow("another") << "de_DE" << "de_DE" << false;
        QTest::newRow("installed, in another case") << " EN_us " << "" << false;
        QTest::newRow("blanks") << "  " << "" << true;
        QTest::newRow("a path") << "../en_US" << "" << true;
    }
    void settingsEditorKeepsTheLanguage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        IdeTest::OpenWindow fx(adventure({}));
        auto& [prompts, w] = fx;
        const ConnectionPtr cn = w.adventure().connection();
        const qint64 settings = cn->scalar(QStringLiteral("SELECT rowid FROM Sys")).toLongLong();
        QPointer<frmSystem> e = IdeTest::openEditor<frmSystem>(w, 8, settings);
        QVERIFY(e);
        QCOMPARE(e->cmbLanguage->currentText(), QStringLiteral("en_US"));
        for (const QString& installed : Spelling::installedLanguages())
            QVERIFY(e->cmbLanguage->findText(installed) >= 0);
        e->cmbLanguage->setEditText(typed);
        e->cmdOK->click();
        QCOMPARE(e.isNull() || !e->isVisible(), !refused);
        QCOMPARE(prompts.shown().size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(prompts.shown()[0].text, QStringLiteral("The spelling language must be the name of a language as its "
                                                             "dictionary is named, such as en_US or de_DE"));
            // What was typed is dropped.
            prompts.queueAnswer(No);
            e->cmdCancel->click();
        }
        QCOMPARE(hasTable(cn, QStringLiteral("AdventureLanguage")), !stored.isEmpty());
        QCOMPARE(Spelling::language(*cn), stored.isEmpty() ? QStringLiteral("en_US") : stored);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Read back as it was saved.
        frmSystem* again = IdeTest::openEditor<frmSystem>(w, 8, settings);
        QVERIFY(again);
        QCOMPARE(again->cmbLanguage->currentText(), stored.isEmpty() ? QStringLiteral("en_US") : stored);
        again->cmdCancel->click();
    }

    // The settings editor says when the language shown or typed has no dictionary, and which
    // package brings one.
    void settingsEditorSaysWhenNoDictionary()
    {
        const QString path = adventure({});
        {
            const ConnectionPtr cn = Connection::open(path);
            QVERIFY(Spelling::setLanguage(*cn, QStringLiteral("xx_XX")).ok());
            cn->Close();
        }
        IdeTest::OpenWindow fx(path);
        auto& [prompts, w] = fx;
        const qint64 settings = w.adventure().connection()->scalar(QStringLiteral("SELECT rowid FROM Sys")).toLongLong();
        frmSystem* e = IdeTest::openEditor<frmSystem>(w, 8, settings);
        QVERIFY(e);
        QVERIFY(e->lblDictionary->isVisible());
        QCOMPARE(e->lblDictionary->text(), QStringLiteral("Spelling is off: no dictionary for xx_XX is installed. On "
                                                          "Debian, the package hunspell-xx brings it."));
        e->cmbLanguage->setEditText(QStringLiteral(" en_us "));
        QVERIFY(!e->lblDictionary->isVisible());
        e->cmbLanguage->setEditText(QStringLiteral("de_AT_frami"));
        QVERIFY(e->lblDictionary->isVisible() || Spelling::hasDictionary(QStringLiteral("de_AT_frami")));
        QVERIFY(e->lblDictionary->text().isEmpty()
                || e->lblDictionary->text().endsWith(QStringLiteral("the package hunspell-de-at-frami brings it.")));
        // A text that names no language is refused on OK, not here.
        e->cmbLanguage->setEditText(QStringLiteral("../x"));
        QVERIFY(!e->lblDictionary->isVisible());
        // The language was changed, so Cancel asks; only that question is shown.
        prompts.queueAnswer(No);
        e->cmdCancel->click();
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown()[0].text, QStringLiteral("Save changes to Adventure Settings?"));
    }

    void dictionaryPackage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("package");
        QTest::newRow("one to a country") << "de_DE" << "hunspell-de-de";
        QTest::newRow("English") << "en_GB" << "hunspell-en-gb";
        QTest::newRow("Portuguese") << "pt_BR" << "hunspell-pt-br";
        QTest::newRow("a variant") << "de_CH_frami" << "hunspell-de-ch-frami";
        QTest::newRow("one to a language") << "fr_FR" << "hunspell-fr";
        QTest::newRow("a script") << "sr-Latn" << "hunspell-sr";
    }

    void dictionaryPackage()
    {
        QFETCH(QString, language);
        QFETCH(QString, package);
        QCOMPARE(AdventureSpelling::dictionaryPackage(language), package);
    }

    // A new language is the one the open editors mark by.
    void newLanguageMarksAgain()
    {
        IdeTest::OpenWindow fx(adventure({store(3, 4, QStringLiteral("The troll snarfles."))}));
        auto& [prompts, w] = fx;
        QWidget* message = openText(w, 3, 4);
        QVERIFY(message);
        QCOMPARE(markedWords(message), QStringList{"snarfles"});
        const qint64 settings = w.adventure().connection()->scalar(QStringLiteral("SELECT rowid FROM Sys")).toLongLong();
        frmSystem* e = IdeTest::openEditor<frmSystem>(w, 8, settings);
        QVERIFY(e);
        e->cmbLanguage->setEditText(QStringLiteral("xx_XX"));
        e->cmdOK->click();
        QCOMPARE(markedWords(message), QStringList{});
        QVERIFY(!qobject_cast<EditorFrame*>(message->window())->bDirty.contains(true));
        QVERIFY(prompts.shown().isEmpty());
    }
};

QTEST_MAIN(TestEditorSpelling)
#include "tst_editorspelling.moc"
