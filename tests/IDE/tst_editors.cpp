// The message, system message and vocabulary editors, driven from the main window with its
// own editor factory.

#include "Common/Globals.h"
#include "IDE/Editors/EditorFrame.h"
#include "IDE/EditorNumbers.h"
#include "IDE/RecordsetModel.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "Support/StatementFaults.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QPointer>
#include <QFile>

#include <cstdio>

using namespace Prompts;

namespace {

// A row of the grid, by the value of one of its columns.
struct RowRef {
    // Grid column whose Qt::UserRole data is compared: ref() uses 0 for numbers and 1 for text.
    int column = 0;
    // Compared by QVariant equality, so its type must match the model's data: an int 5 finds a
    // number, a string "get" finds a text.
    QVariant value;
};

// A message or system message by its number, a word by its text (words share numbers).
RowRef ref(const QVariant& id)
{
    // A string goes to column 1 and anything else to column 0, so ref("get") gives {1, "get"} and
    // ref(5) gives {0, 5}.
    return {id.typeId() == QMetaType::QString ? 1 : 0, id};
}

// An invalid QVariant means "no row", which openEditor takes as a request for a new record.
std::optional<RowRef> maybeRef(const QVariant& id)
{
    // The data rows use an invalid id for a new row, so every test that may open a new editor
    // passes its id through here.
    return id.isValid() ? std::optional<RowRef>(ref(id)) : std::nullopt;
}

// Maps the kind numbers used throughout the tests to their tables: 3 to Messages, 6 to SysMsg, and
// any other kind, in practice 7, to Words.
QString tableOf(int kind)
{
    // The fallback branch means a kind other than 3 or 6 silently reads Words.
    return kind == 3 ? QStringLiteral("Messages") : kind == 6 ? QStringLiteral("SysMsg") : QStringLiteral("Words");
}

} // namespace

// Every test builds its own adventure file and main window, so no state carries from one test
// function or data row to the next.
class TestEditors : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // The standard adventure, with messages 1 "Hello", 2 (no text), 5 "Five" and 300 "Far",
    // system message 31 without text, and the word "zero" numbered 0.
    QString adventure()
    {
        // Each call makes a new file name from the session, so tests never share a database.
        return IdeTest::seededAdventure(
            session.fresh(QStringLiteral("e%1.sk")),
            {QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Hello'), (2, NULL), (5, 'Five'), "
                            "(300, 'Far')"),
             QStringLiteral("UPDATE SysMsg SET sys_msg = NULL WHERE sys_id = 31"),
             QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (0, 'zero')")});
    }

    // Returns an invalid index when no shown row matches, which callers use both to refuse opening
    // and to check that a row is gone.
    static QModelIndex shownRow(frmMain2& w, const RowRef& row)
    {
        // Walks the sort proxy rather than the source model, so the index found is one the grid
        // view can select directly.
        for (int r = 0; r < w.gridSort()->rowCount(); ++r) {
            // Only the requested column is compared, so a number can't match a word whose text
            // happens to equal it.
            const QModelIndex i = w.gridSort()->index(r, row.column);
            // Takes the first match in shown order; words can share a number, so matching by
            // number finds only the first of them.
            if (i.data(Qt::UserRole) == row.value)
                return i.siblingAtColumn(0);
        }
        // The loop found nothing, for example after the row was deleted.
        return {};
    }

    // Opens the kind's editor on the row, or for a new row when `row` is empty.
    static EditorFrame* openEditor(frmMain2& w, int kind, const std::optional<RowRef>& row)
    {
        // The kind must be chosen first, because the grid then holds that kind's rows, and the
        // menu commands act on it.
        IdeTest::chooseKind(w, kind);
        // With a row, the grid's current index is moved there before Edit is triggered, because
        // the command edits the current row.
        if (row) {
            const QModelIndex i = shownRow(w, *row);
            // A missing row returns null instead of editing whatever row was current.
            if (!i.isValid())
                return nullptr;
            // Edit acts on this current row.
            w.grid()->setCurrentIndex(i);
            // Triggering the menu action goes through the same path the user takes, not through
            // the editor directly.
            w.action("mnuEditRecord")->trigger();
        } else {
            // New needs no current row.
            w.action("mnuNewRecord")->trigger();
        }
        // Editors are registered under one key per kind, "Cat3-" for messages, so a second request
        // for the same kind finds the same window; a missing key yields a null pointer.
        return qobject_cast<EditorFrame*>(w.colOpenForms.value(QStringLiteral("Cat%1-").arg(kind)).data());
    }

    // Types into a box as the author does: what it held goes; "\n" is typed with Ctrl+Enter.
    static void type(EditorFrame* e, int index, const QString& text)
    {
        // Modifier passed through for line breaks; see the comment above.
        IdeTest::typeInto(e->txtField.at(index), text, Qt::ControlModifier);
    }

    // Returns one line per row as "id|text", with NULL text shown as "<null>", so a before and
    // after string comparison catches any change.
    static QString tableText(frmMain2& w, int kind)
    {
        QStringList rows;
        // Ordered by rowid, so a row deleted and inserted again, or moved, also changes the
        // string.
        Recordset rs = w.adventure().connection()->OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(tableOf(kind)));
        for (; !rs.isEOF(); rs.MoveNext())
            rows << rs.value(0).toString() + u'|' + (rs.value(1).isNull() ? QStringLiteral("<null>") : rs.value(1).toString());
        return rows.join(u'\n');
    }

    // The scripted prompts record every box shown; this keeps those with the given title, for
    // example "Error".
    static QList<Shown> boxes(const ScriptedPrompts& p, const QString& title)
    {
        QList<Shown> out;
        for (const Shown& s : p.shown())
            if (s.title == title)
                out << s;
        return out;
    }

    // deleteLater only posts a DeferredDelete event; sending those events here destroys closed
    // editors now, so a QPointer to them turns null and can be checked.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    // QtTest calls init before each test function, and before each of its data rows.
    void init() { session.init(); }

    // And cleanup after each one.
    void cleanup() { session.cleanup(); }

    void newAndEditOpenOneEditorPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numberEditable");
        // Editing existing rows leaves the number box read-only, so numberEditable is false for
        // them.
        QTest::newRow("edit message") << 3 << false << QVariant(1) << "frmMessages" << "Messages - 1" << "1" << "Hello" << false;
        // A new message proposes "0": the fixture's highest message is 300, past 255, so the
        // lowest free number is offered, as newProposesAFreeNumber describes.
        QTest::newRow("new message") << 3 << true << QVariant() << "frmMessages" << "Messages - New Message" << "0" << "" << true;
        // The system message's text comes from the fixture, so the row leaves it empty and the
        // test only checks that the box is not empty.
        QTest::newRow("edit system message") << 6 << false << QVariant(3) << "frmSystemMessages" << "System Messages - 3"
                                             << "3" << "" << false;
        // Words are found by text; "get" is stored under number 100 in the fixture.
        QTest::newRow("edit word") << 7 << false << QVariant("get") << "frmVocab" << "Vocab - 100" << "100" << "get" << false;
        // A new word proposes no number, so its number box starts empty.
        QTest::newRow("new word") << 7 << true << QVariant() << "frmVocab" << "Vocab - New Word" << "" << "" << true;
    }

    void newAndEditOpenOneEditorPerKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, isNew);
        QFETCH(QVariant, id);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(bool, numberEditable);
        IdeTest::OpenWindow fx(adventure());
        // prompts records the boxes; w is the main window.
        auto& [prompts, w] = fx;
        // A QPointer, so that a deleted editor would show as null instead of leaving a dangling
        // pointer.
        QPointer<EditorFrame> e = openEditor(w, kind, isNew ? std::nullopt : maybeRef(id));
        QVERIFY(e);
        // The concrete editor class per kind is checked through Qt's meta-object name.
        QCOMPARE(e->metaObject()->className(), className.toLatin1());
        QCOMPARE(e->Key, QStringLiteral("Cat%1-").arg(kind));
        QCOMPARE(e->windowTitle(), caption);
        QVERIFY(e->isVisible());
        // The editor is a child of the main window, so findChildren below counts it.
        QCOMPARE(e->parentWidget(), static_cast<QWidget*>(&w));
        QCOMPARE(e->fieldText(0), number);
        // For kind 6 only the presence of text is checked.
        if (kind == 6)
            QVERIFY(!e->fieldText(1).isEmpty());
        else
            QCOMPARE(e->fieldText(1), text);
        const auto* numberBox = qobject_cast<QLineEdit*>(e->txtField.at(0));
        // Either state counts as not editable: disabled or read-only.
        QCOMPARE(numberBox->isEnabled() && !numberBox->isReadOnly(), numberEditable);
        // The first box that takes typing has the focus.
        QCOMPARE(e->focusWidget(), e->txtField.at(numberEditable ? 0 : 1));
        // One dirty flag per box, all false right after opening.
        QVERIFY(e->bDirty.size() == 3 && !e->bDirty.contains(true));
        // Being the default button lets Enter press OK in the single-line boxes.
        QVERIFY(e->cmdOK->isDefault());

        // Asked again, for another row or a new one: the open editor comes forward unchanged.
        type(e, 1, QStringLiteral("tip"));
        // The New request is skipped for kind 6, and only Edit is repeated.
        if (kind != 6)
            openEditor(w, kind, std::nullopt);
        // Asks to edit the first shown row, which for the "edit" rows is often a different row
        // from the one open.
        openEditor(w, kind, RowRef{0, w.gridSort()->index(0, 0).data(Qt::UserRole)});
        // Still a single editor; the repeated requests made no new one.
        QCOMPARE(w.findChildren<EditorFrame*>().size(), 1);
        // The registry still points at the original window.
        QCOMPARE(w.colOpenForms.value(e->Key).data(), static_cast<QWidget*>(e.data()));
        // The typed "tip" survived, so the window was not reloaded from the database.
        QCOMPARE(e->fieldText(1), QStringLiteral("tip"));
        QCOMPARE(e->windowTitle(), caption);
        // Bringing the editor forward asked nothing.
        QCOMPARE(prompts.shown().size(), 0);
    }

    void okWritesTheRow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("id"); // invalid: a new row
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text"); // null: left as it is
        QTest::addColumn<QString>("query");
        QTest::addColumn<QVariant>("expected");
        // A new message written under number 12 is checked by its stored text.
        QTest::newRow("message text") << 3 << QVariant(1) << "" << "Good day" << "SELECT msg_text FROM Messages WHERE msg_id = 1"
                                      << QVariant("Good day");
        // Ctrl+Enter types the line break, which is stored as "\r\n": "Twelve\n lines " is stored
        // as "Twelve\r\n lines ".
        QTest::newRow("new message over two lines")
            << 3 << QVariant() << "12" << "Twelve\n lines " << "SELECT msg_text FROM Messages WHERE msg_id = 12"
            << QVariant("Twelve\r\n lines ");
        // A null text means the text box is not typed into, so OK saves the loaded text unchanged.
        QTest::newRow("message unchanged") << 3 << QVariant(5) << "" << QString() << "SELECT msg_text FROM Messages WHERE msg_id = 5"
                                           << QVariant("Five");
        QTest::newRow("system message") << 6 << QVariant(3) << "" << "Say again?"
                                        << "SELECT sys_msg FROM SysMsg WHERE sys_id = 3" << QVariant("Say again?");
        // COLLATE BINARY makes the query match only the exact case typed, "GRAB".
        QTest::newRow("word in capitals") << 7 << QVariant("get") << "" << "GRAB"
                                          << "SELECT wrd_id FROM Words WHERE wrd_text = 'GRAB' COLLATE BINARY" << QVariant(100);
        // The count of 3 holds because the fixture already has two words under 100 and the new
        // synonym adds one.
        QTest::newRow("new synonym") << 7 << QVariant() << "100" << "take"
                                     << "SELECT COUNT(*) FROM Words WHERE wrd_id = 100" << QVariant(3);
        // A word saved without text stores NULL, not an empty string.
        QTest::newRow("new word without text") << 7 << QVariant() << "7" << QString()
                                               << "SELECT COUNT(*) FROM Words WHERE wrd_id = 7 AND wrd_text IS NULL" << QVariant(1);
    }

    void okWritesTheRow()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, id);
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QVariant, expected);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // An invalid id marks the row as a new record.
        const bool isNew = !id.isValid();
        QPointer<EditorFrame> e = openEditor(w, kind, maybeRef(id));
        QVERIFY(e);
        // The editor's rowid is kept before the save, because the editor is deleted afterwards; -1
        // stands for a new row, where it is not checked.
        const qint64 bookmark = isNew ? -1 : e->vBookmark.value_or(-1);
        // Only a new row's number box takes typing.
        if (isNew)
            type(e, 0, number);
        if (!text.isNull())
            type(e, 1, text);
        // The spy is made just before OK, so the single reset counted below is the save's own
        // reread.
        QSignalSpy resets(w.gridModel(), &QAbstractItemModel::modelReset);

        e->cmdOK->click();

        // A successful save shows no box.
        QCOMPARE(prompts.shown().size(), 0);
        QCOMPARE(w.adventure().connection()->scalar(query), expected);
        // The editor is unregistered at once, before deferred deletion runs.
        QVERIFY(w.colOpenForms.isEmpty());
        settle();
        QVERIFY(!e);
        // The grid was read again, and stands on the row saved.
        QCOMPARE(resets.size(), 1);
        if (!isNew) {
            // The view's index is in proxy coordinates; it is mapped to the source model to read
            // that row's bookmark.
            const QModelIndex current = w.gridSort()->mapToSource(w.grid()->currentIndex());
            // After the reread the grid stands on the same rowid it was on before.
            QCOMPARE(w.gridModel()->bookmarkAt(current.row()), bookmark);
        }
        if (!text.isNull())
            QVERIFY(shownRow(w, RowRef{1, kind == 7 ? QVariant(text) : expected}).isValid());
        // A later request opens a fresh editor.
        QVERIFY(openEditor(w, kind, RowRef{0, w.gridSort()->index(0, 0).data(Qt::UserRole)}));
    }

    // Cancel, Esc and the close box in a window that holds changes ask first: Yes saves, No
    // drops them, Cancel keeps the window with what was typed.
    void closingWithChangesAsks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        for (const char* how : {"Cancel", "Esc", "close box"}) {
            // Each way of closing gets the same four answer cases.
            QTest::addRow("messages, %s, No", how) << 3 << QVariant(1) << QString::fromLatin1(how) << int(No)
                                                   << "Save changes to Message 1?";
            // The new message's number is typed as 77 before the text, and the question names it.
            QTest::addRow("new message, %s, No", how) << 3 << QVariant() << QString::fromLatin1(how) << int(No)
                                                      << "Save changes to the new Message 77?";
            QTest::addRow("system messages, %s, Cancel", how) << 6 << QVariant(3) << QString::fromLatin1(how)
                                                              << int(Cancel) << "Save changes to System Message 3?";
            // The Yes case is checked only for a word, whose stored text is compared in capitals
            // below.
            QTest::addRow("vocab, %s, Yes", how) << 7 << QVariant("get") << QString::fromLatin1(how) << int(Yes)
                                                 << "Save changes to Word \"get\"?";
        }
    }

    void closingWithChangesAsks()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, id);
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(QString, question);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, kind, maybeRef(id));
        QVERIFY(e);
        // A new message gets a valid number first, so the question can name it.
        if (!id.isValid())
            type(e, 0, QStringLiteral("77"));
        // Taken before typing the text, so any write by No or Cancel would change the table.
        const QString before = tableText(w, kind);
        type(e, 1, QStringLiteral("abc"));
        // The box's title must equal the editor's caption.
        const QString caption = e->windowTitle();
        // The scripted prompts answer the next box with this answer.
        prompts.queueAnswer(Answer(answer));

        if (how == QLatin1String("Cancel"))
            e->cmdCancel->click();
        else if (how == QLatin1String("Esc"))
            QTest::keyClick(e->txtField.at(1), Qt::Key_Escape);
        else
            e->close();

        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text, question);
        QCOMPARE(prompts.shown().first().title, caption);
        // Yes, No and Cancel are offered.
        QCOMPARE(prompts.shown().first().buttons, Buttons::YesNoCancel);
        settle();
        // Cancel keeps the window registered, with what was typed and an unchanged table.
        if (answer == Cancel) {
            QVERIFY(e && e->isVisible());
            QCOMPARE(e->fieldText(1), QStringLiteral("abc"));
            QCOMPARE(w.colOpenForms.value(e->Key).data(), static_cast<QWidget*>(e.data()));
            QCOMPARE(tableText(w, kind), before);
            return;
        }
        // Yes and No close the editor, and it is deleted after settle().
        QVERIFY(!e);
        QVERIFY(w.colOpenForms.isEmpty());
        if (answer == No)
            QCOMPARE(tableText(w, kind), before);
        else
            QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT count(*) FROM Words WHERE wrd_text = 'ABC'")),
                     QVariant(1));
    }

    // A window without a change closes without a word, also after typing that was taken back.
    void closingUnchangedAsksNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("typedBack");
        QTest::newRow("message") << 3 << QVariant(1) << false;
        QTest::newRow("message typed back") << 3 << QVariant(1) << true;
        QTest::newRow("new message") << 3 << QVariant() << false;
        QTest::newRow("word typed back") << 7 << QVariant("get") << true;
    }

    void closingUnchangedAsksNothing()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, id);
        QFETCH(bool, typedBack);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, kind, maybeRef(id));
        QVERIFY(e);
        if (typedBack) {
            // Types something else and then the original text back; hasChanges must compare the
            // contents with what was loaded, not merely notice that typing happened.
            const QString was = e->fieldText(1);
            type(e, 1, QStringLiteral("other"));
            QVERIFY(e->hasChanges());
            type(e, 1, was);
        }
        QVERIFY(!e->hasChanges());
        // Esc closes the window, and with no changes no box appears.
        QTest::keyClick(e->txtField.at(1), Qt::Key_Escape);
        settle();
        QVERIFY(!e);
        QCOMPARE(prompts.shown().size(), 0);
    }

    // Exit asks for each editor with changes, in place of the general question; Cancel, or a
    // save that is refused, keeps the program and the editor.
    void exitAsksForEachEditor_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<QString>("message1");
        QTest::addColumn<QString>("word");
        // Each row lists the answers, how many questions are asked, whether the program ends, and
        // the expected message 1 text and first word under 100.
        QTest::newRow("No, No") << QList<int>{No, No} << 2 << true << "Hello" << "GET";
        QTest::newRow("Yes, Yes") << QList<int>{Yes, Yes} << 2 << true << "UNSAVED WORDS." << "TAKE";
        // Cancel on the first question stops the exit, so the second is never asked.
        QTest::newRow("Cancel") << QList<int>{Cancel} << 1 << false << "Hello" << "GET";
        QTest::newRow("No, Cancel") << QList<int>{No, Cancel} << 2 << false << "Hello" << "GET";
        // Yes saves the message and No drops the word; the program still ends.
        QTest::newRow("Yes, No") << QList<int>{Yes, No} << 2 << true << "UNSAVED WORDS." << "GET";
    }

    void exitAsksForEachEditor()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(bool, quits);
        QFETCH(QString, message1);
        QFETCH(QString, word);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // Three editors are open at once, one per kind, since each kind has its own key.
        QPointer<EditorFrame> message = openEditor(w, 3, ref(1));
        QVERIFY(message);
        type(message, 1, QStringLiteral("UNSAVED WORDS."));
        QPointer<EditorFrame> vocab = openEditor(w, 7, ref(QStringLiteral("get")));
        QVERIFY(vocab);
        type(vocab, 1, QStringLiteral("take"));
        // An editor without changes asks nothing, and goes with the program.
        QPointer<EditorFrame> plain = openEditor(w, 6, ref(3));
        QVERIFY(plain);
        // All answers are queued before Exit, because the questions come during the trigger.
        for (int a : answers)
            prompts.queueAnswer(Answer(a));

        w.action("mnuExit")->trigger();

        QStringList asked;
        for (const Shown& b : prompts.shown())
            asked << b.title + u':' + b.text;
        // Both questions come under the title "Quit", the message first, then the word; mid() cuts
        // the list to the number actually asked.
        QStringList expected = {QStringLiteral("Quit:Save changes to Message 1?"), QStringLiteral("Quit:Save changes to Word \"get\"?")};
        QCOMPARE(asked, expected.mid(0, questions));
        // The session counts ends of the program instead of letting the process exit.
        QCOMPARE(session.programEnds, quits ? 1 : 0);
        settle();
        // The message editor survives only if the very first answer was Cancel; after No or Yes it
        // is closed even when a later Cancel keeps the program.
        QCOMPARE(bool(message), answers.first() == Cancel);
        // The word editor is closed exactly when the program ends.
        QCOMPARE(bool(vocab), !quits);
        if (vocab)
            QCOMPARE(vocab->fieldText(1), QStringLiteral("take"));
        // The unchanged editor was never asked about and is not closed by these steps.
        QVERIFY(plain);
        Connection& cn = *w.adventure().connection();
        QCOMPARE(cn.scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 1")).toString(), message1);
        // The first word under 100 in rowid order is compared in capitals, so "TAKE" is the
        // expected value whether or not the save stored capitals.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT wrd_text FROM Words WHERE wrd_id = 100 ORDER BY rowid LIMIT 1")).toString().toUpper(),
                 word);
    }

    // A number that another message has: the window says plainly that it is taken, keeps
    // what was typed and puts the focus on the number.
    void duplicateMessageNumber()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, 3, std::nullopt);
        QVERIFY(e);
        // Number 1 already belongs to message 1 in the fixture.
        type(e, 0, QStringLiteral("1"));
        type(e, 1, QStringLiteral("Second one"));
        const QString before = tableText(w, 3);

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 1);
        // Only the start of the text is compared, since the box may say more after it.
        QVERIFY2(prompts.shown().first().text.startsWith(QStringLiteral("The number 1 is taken: Message 1 already exists.")),
                 qPrintable(prompts.shown().first().text));
        QCOMPARE(prompts.shown().first().buttons, Buttons::OkOnly);
        // The duplicate is reported in its own box, not as a general error.
        QCOMPARE(boxes(prompts, QStringLiteral("Error")).size(), 0);
        settle();
        QVERIFY(e && e->isVisible());
        QCOMPARE(w.colOpenForms.value("Cat3-").data(), static_cast<QWidget*>(e.data()));
        // The focus goes back to the number box so the author can change it.
        QCOMPARE(e->focusWidget(), e->txtField.at(0));
        QCOMPARE(e->fieldText(0), QStringLiteral("1"));
        QCOMPARE(e->fieldText(1), QStringLiteral("Second one"));
        // Nothing was written.
        QCOMPARE(tableText(w, 3), before);

        // Typing replaces the box's contents, so "1" becomes "9".
        type(e, 0, QStringLiteral("9"));
        e->cmdOK->click();
        // The count stays 1: the second OK showed no box.
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 9")).toString(),
                 QStringLiteral("Second one"));
        QVERIFY(w.colOpenForms.isEmpty());
        // The grid shows the new row under 9.
        QVERIFY(shownRow(w, RowRef{0, 9}).isValid());
    }

    // New proposes the number after the highest, or the lowest free one past the range.
    void newProposesAFreeNumber_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("proposed");
        // Deleting above 200 removes 300 and so brings the highest number back into range, where
        // the expected proposal is that number plus one.
        QTest::newRow("after the highest") << "DELETE FROM Messages WHERE msg_id > 200" << "";
        // Here the highest is still past 255, so the lowest free number is expected.
        QTest::newRow("a gap past the range") << "INSERT INTO Messages (msg_id, msg_text) VALUES (255, 'Last')" << "";
    }

    void newProposesAFreeNumber()
    {
        QFETCH(QString, sql);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        Connection& cn = *w.adventure().connection();
        cn.Execute(sql);
        // The expected proposal is worked out from the table itself, so the test holds whatever
        // the fixture's other rows are.
        const qint64 highest = cn.scalar(QStringLiteral("SELECT max(msg_id) FROM Messages")).toLongLong();
        qint64 expected = highest + 1;
        // At 255 or above, the next number would leave the range, so the first unused number
        // counting up from 0 is expected instead; with messages 0 and 1 taken and 2 free, that
        // would be 2.
        if (highest >= 255) {
            expected = 0;
            // The bound parameter is used for each candidate number.
            while (cn.scalar(QStringLiteral("SELECT count(*) FROM Messages WHERE msg_id = ?"), {expected}).toLongLong() > 0)
                ++expected;
        }
        QPointer<EditorFrame> e = openEditor(w, 3, std::nullopt);
        QVERIFY(e);
        QCOMPARE(e->fieldText(0), QString::number(expected));
        // A proposed number alone is not a change.
        QVERIFY(!e->hasChanges());
        type(e, 1, QStringLiteral("Proposed"));
        // Saving under the proposed number raises no duplicate.
        e->cmdOK->click();
        QCOMPARE(prompts.shown().size(), 0);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = ?"), {expected}).toString(),
                 QStringLiteral("Proposed"));
    }

    // A row that went while its editor was open: the save says so, and the window keeps what
    // was typed.
    void rowDeletedMeanwhile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("message") << 3 << QVariant(5) << "Message 5";
        QTest::newRow("system message") << 6 << QVariant(3) << "System Message 3";
        QTest::newRow("word") << 7 << QVariant("drop") << "Word \"drop\"";
    }

    void rowDeletedMeanwhile()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, id);
        QFETCH(QString, name);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, kind, ref(id));
        // vBookmark must be set for an existing row; it is the row's rowid.
        QVERIFY(e && e->vBookmark);
        const qint64 rowid = *e->vBookmark;
        // The grid is moved to the same row so that Delete removes it.
        w.grid()->setCurrentIndex(shownRow(w, ref(id)));
        // Yes answers the delete's confirmation.
        prompts.queueAnswer(Yes);
        w.action("mnuDelRecord")->trigger();
        // The deleted row is no longer shown.
        QVERIFY(!shownRow(w, ref(id)).isValid());
        type(e, 1, QStringLiteral("late"));
        // The delete's box is cleared, so only the save's box is counted below.
        prompts.clear();

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 1);
        // The message begins with the kind's name and the row, for example "Message 5".
        QVERIFY2(prompts.shown().first().text.startsWith(name + QStringLiteral(" is no longer there")),
                 qPrintable(prompts.shown().first().text));
        settle();
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->fieldText(1), QStringLiteral("late"));
        QCOMPARE(w.colOpenForms.value(QStringLiteral("Cat%1-").arg(kind)).data(), static_cast<QWidget*>(e.data()));
        // The save did not insert the row again under its old rowid.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE rowid = ?").arg(tableOf(kind)), {rowid}),
                 QVariant(0));
    }

    // Another program wrote the row while its editor was open, or put another record under its
    // rowid (an import): the save refuses, writes nothing over it and keeps what was typed.
    void rowChangedBehindIsNotOverwritten_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("text changed") << "UPDATE Messages SET msg_text = 'Theirs' WHERE msg_id = 1";
        // The old row is removed and another record, number 40, is put under the same rowid 1, so
        // a check by rowid alone would not notice.
        QTest::newRow("another record under the rowid")
            << "DELETE FROM Messages WHERE msg_id = 1; INSERT INTO Messages (rowid, msg_id, msg_text) VALUES (1, 40, 'Theirs')";
        // A change in case only is still a change.
        QTest::newRow("case only") << "UPDATE Messages SET msg_text = 'HELLO' WHERE msg_id = 1";
    }

    void rowChangedBehindIsNotOverwritten()
    {
        QFETCH(QString, sql);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, 3, ref(1));
        QVERIFY(e && e->vBookmark);
        // Message 1 sits at rowid 1 in the fixture, which the second data row relies on.
        QCOMPARE(*e->vBookmark, qint64(1));
        {
            // A second connection to the same file writes behind the main window, as another
            // program would.
            ConnectionPtr other = Connection::open(w.adventure().sAdventureFile);
            // The data row may hold several statements, split on "; " and run one by one.
            for (const QString& statement : sql.split(QStringLiteral("; ")))
                other->Execute(statement);
            // Closed before the save.
            other->Close();
        }
        type(e, 1, QStringLiteral("Mine"));

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY2(prompts.shown().first().text.startsWith(QStringLiteral("Message 1 has been changed since")),
                 qPrintable(prompts.shown().first().text));
        settle();
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->fieldText(1), QStringLiteral("Mine"));
        // Nothing was written: no row holds "Mine".
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT count(*) FROM Messages WHERE msg_text = 'Mine'")),
                 QVariant(0));
        // For the first two rows rowid 1 still holds 'Theirs', which starts with "The"; for the
        // case-only row it holds 'HELLO', which does not, and that sql contains "HELLO", so both
        // sides are false.
        QVERIFY(w.adventure().connection()->scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE rowid = 1"))
                    .toString()
                    .startsWith(QStringLiteral("The")) == !sql.contains(QStringLiteral("HELLO")));
    }

    // Another program writing the file as OK saves: the box says so, as opening does, keeps
    // the window and offers Retry.
    void fileInUseOffersRetry_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Retry") << int(Retry);
        QTest::newRow("Cancel") << int(Cancel);
    }

    void fileInUseOffersRetry()
    {
        QFETCH(int, answer);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, 3, ref(1));
        QVERIFY(e);
        type(e, 1, QStringLiteral("Mine"));
        // Queued before OK, because the busy box appears during the click.
        prompts.queueAnswer(Answer(answer));
        {
            // A scoped fault makes an UPDATE fail with a busy error; it is lifted when the block
            // ends.
            TestSupport::StatementFault fault(QStringLiteral("UPDATE"), 1, 1,
                                              DatabaseError(QStringLiteral("database is locked"), DatabaseError::Busy));
            e->cmdOK->click();
            // Exactly one statement failed, so the Retry below runs without the fault.
            QCOMPARE(fault.failed(), 1);
        }
        QCOMPARE(prompts.shown().size(), 1);
        const Shown box = prompts.shown().first();
        QVERIFY2(box.text.contains(QStringLiteral("the file is in use by another program")), qPrintable(box.text));
        // The box is worded for the user and carries no routine tag such as the one in the general
        // error box.
        QVERIFY(!box.text.contains(QStringLiteral("[cmdOK_Click]")));
        QCOMPARE(box.buttons, Buttons::RetryCancel);
        settle();
        const QVariant text = w.adventure().connection()->scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 1"));
        // Retry saves and closes; Cancel keeps the window, its text and the old row.
        if (answer == Retry) {
            QVERIFY(!e);
            QCOMPARE(text.toString(), QStringLiteral("Mine"));
        } else {
            QVERIFY(e && e->isVisible());
            QCOMPARE(e->fieldText(1), QStringLiteral("Mine"));
            QCOMPARE(text.toString(), QStringLiteral("Hello"));
        }
    }

    // The grid notices a file written behind it and reads it again, as the window becomes
    // active and before an editor opens: the editor shows the row as it is now.
    void gridReadsAgainAfterAWriteBehind()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // The message rows are shown and message 5 is made current, so Edit later opens it.
        IdeTest::chooseKind(w, 3);
        w.grid()->setCurrentIndex(shownRow(w, ref(5)));
        {
            ConnectionPtr other = Connection::open(w.adventure().sAdventureFile);
            other->Execute(QStringLiteral("UPDATE Messages SET msg_text = 'Theirs' WHERE msg_id = 5"));
            other->Close();
        }
        // The grid still shows the old text: the write behind is not noticed by itself.
        QCOMPARE(shownRow(w, ref(5)).siblingAtColumn(1).data().toString(), QStringLiteral("Five"));
        QSignalSpy resets(w.gridModel(), &QAbstractItemModel::modelReset);
        // The check the main window runs when it becomes active.
        w.noticeChangesBehind();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(shownRow(w, ref(5)).siblingAtColumn(1).data().toString(), QStringLiteral("Theirs"));
        // Nothing changed since: nothing is read again.
        w.noticeChangesBehind();
        QCOMPARE(resets.size(), 1);

        {
            ConnectionPtr other = Connection::open(w.adventure().sAdventureFile);
            other->Execute(QStringLiteral("UPDATE Messages SET msg_text = 'Theirs again' WHERE msg_id = 5"));
            other->Close();
        }
        // Edit runs the same check before it opens the editor, so the text written just before
        // reaches the editor without a separate call.
        w.action("mnuEditRecord")->trigger();
        QPointer<EditorFrame> e = qobject_cast<EditorFrame*>(w.colOpenForms.value(QStringLiteral("Cat3-")).data());
        QVERIFY(e);
        QCOMPARE(e->fieldText(1), QStringLiteral("Theirs again"));
        QCOMPARE(prompts.shown().size(), 0);
    }

    // A file put in the place of the open one (written anew by another program): the save says
    // so and keeps the window, and the main window offers to open the file as it is now.
    void fileReplacedBehind()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        const QString file = w.adventure().sAdventureFile;
        QPointer<EditorFrame> e = openEditor(w, 3, ref(1));
        QVERIFY(e);
        // A second adventure is built under another name, with different text for message 1.
        const QString replacement = IdeTest::seededAdventure(
            session.fresh(QStringLiteral("r%1.sk")), {QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Replaced')")});
        // rename() puts it in place of the open file, as when another program writes the file
        // anew.
        QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()) == 0);
        type(e, 1, QStringLiteral("Mine"));
        // Three answers: Ok for the replacement notice, Yes to open the file as it is now, Yes to
        // close the editors and lose their contents.
        prompts.queueAnswer(Ok);
        prompts.queueAnswer(Yes); // open it as it is now
        prompts.queueAnswer(Yes); // close the editors, what they hold is lost

        e->cmdOK->click();

        // At least two boxes; the third answer may not be asked, so it is not checked.
        QVERIFY(prompts.shown().size() >= 2);
        QVERIFY2(prompts.shown().at(0).text.contains(QStringLiteral("replaced by another program")),
                 qPrintable(prompts.shown().at(0).text));
        // The replacement notice is not worded as a read-only problem.
        QVERIFY(!prompts.shown().at(0).text.contains(QStringLiteral("readonly")));
        QVERIFY2(prompts.shown().at(1).text.contains(QStringLiteral("Open the adventure as it is now?")),
                 qPrintable(prompts.shown().at(1).text));
        settle();
        QVERIFY(!e);
        QVERIFY(w.adventure().isOpen());
        // After reopening, the connection no longer reports the file as moved.
        QVERIFY(!w.adventure().connection()->fileMoved());
        // The reopened file is the replacement, so "Mine" was never written.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 1")).toString(),
                 QStringLiteral("Replaced"));
    }

    // The number box of a new message or word; the number stored, or -1 for refused.
    void numberChecks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("stored");
        // Blanks around a number are ignored for messages.
        QTest::newRow("message 12 between blanks") << 3 << " 12 " << 12;
        QTest::newRow("message 0") << 3 << "0" << 0;
        QTest::newRow("message 255") << 3 << "255" << 255;
        // "&H" marks hex: FE is 254, inside the 0 to 255 range.
        QTest::newRow("message &HFE") << 3 << "&HFE" << 254;
        // Messages refuse trailing letters, negative numbers, 256 and fractions, even 0.4.
        QTest::newRow("message 12a") << 3 << "12a" << -1;
        QTest::newRow("message empty") << 3 << "" << -1;
        QTest::newRow("message blanks") << 3 << "  " << -1;
        QTest::newRow("message -1") << 3 << "-1" << -1;
        QTest::newRow("message 256") << 3 << "256" << -1;
        QTest::newRow("message 12.5") << 3 << "12.5" << -1;
        QTest::newRow("message 0.4") << 3 << "0.4" << -1;
        QTest::newRow("word 7") << 7 << "7" << 7;
        QTest::newRow("word 7 after a blank") << 7 << " 7" << 7;
        // Words take the number their text starts with, so "7abc" stores 7 although isNumber
        // refuses it.
        QTest::newRow("word 7abc") << 7 << "7abc" << 7;
        // Blanks inside are skipped, so "1 2" reads as 12, as in numberReading.
        QTest::newRow("word 1 2") << 7 << "1 2" << 12;
        // Words are not held to the message range: 300 is stored.
        QTest::newRow("word 300") << 7 << "300" << 300;
        // Words refuse 0 and below, and any fraction, even with letters after it.
        QTest::newRow("word 0") << 7 << "0" << -1;
        QTest::newRow("word -3") << 7 << "-3" << -1;
        QTest::newRow("word abc") << 7 << "abc" << -1;
        QTest::newRow("word empty") << 7 << "" << -1;
        QTest::newRow("word 0.5") << 7 << "0.5" << -1;
        QTest::newRow("word 7.5abc") << 7 << "7.5abc" << -1;
    }

    void numberChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(int, stored);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, kind, std::nullopt);
        QVERIFY(e);
        type(e, 0, number);
        // The text box gets "word", so only the number decides the outcome.
        type(e, 1, QStringLiteral("word"));
        const QString before = tableText(w, kind);

        e->cmdOK->click();

        if (stored >= 0) {
            QCOMPARE(prompts.shown().size(), 0);
            QVERIFY(w.colOpenForms.isEmpty());
            const QString sql = kind == 3 ? QStringLiteral("SELECT COUNT(*) FROM Messages WHERE msg_id = ? AND msg_text = 'word'")
                                          : QStringLiteral("SELECT COUNT(*) FROM Words WHERE wrd_id = ? AND wrd_text = 'word'");
            // Bound number; the row must exist with exactly the typed text.
            QCOMPARE(w.adventure().connection()->scalar(sql, {stored}), QVariant(1));
            return;
        }
        QCOMPARE(prompts.shown().size(), 1);
        const Shown& box = prompts.shown().first();
        if (kind == 3) {
            // Messages and words refuse a number with different wording, title and icon.
            QCOMPARE(box.text, QStringLiteral("Message ID must be a numerical value [0-255]"));
            QCOMPARE(box.title, QStringLiteral("Messages"));
            QCOMPARE(box.icon, Icon::Information);
        } else {
            QCOMPARE(box.text, QStringLiteral("Word ID must be greater than zero"));
            QCOMPARE(box.title, QStringLiteral("Error"));
            QCOMPARE(box.icon, Icon::Exclamation);
        }
        QCOMPARE(box.buttons, Buttons::OkOnly);
        QVERIFY(e->isVisible());
        // After the refusal the focus is back on the number box.
        QCOMPARE(e->focusWidget(), e->txtField.at(0));
        QCOMPARE(tableText(w, kind), before);
    }

    // An existing row keeps its number: its number box takes no typing, and a number out of
    // the new-row range does not stop its text from being saved.
    void existingRowKeepsItsNumber_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("query");
        // Message 300 is past the range a new message may take, and it still saves.
        QTest::newRow("message 300") << 3 << QVariant(300) << "SELECT msg_id FROM Messages WHERE msg_text = 'changed'";
        QTest::newRow("system message 3") << 6 << QVariant(3) << "SELECT sys_id FROM SysMsg WHERE sys_msg = 'changed'";
        // A word numbered 0, which a new word refuses; the row is found by "chan", the first four
        // letters of what was typed.
        QTest::newRow("word numbered 0") << 7 << QVariant("zero") << "SELECT wrd_id FROM Words WHERE wrd_text = 'chan'";
    }

    void existingRowKeepsItsNumber()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, id);
        QFETCH(QString, query);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, kind, ref(id));
        QVERIFY(e);
        auto* numberBox = qobject_cast<QLineEdit*>(e->txtField.at(0));
        // Either state is accepted, as long as the box takes no typing.
        QVERIFY(!numberBox->isEnabled() || numberBox->isReadOnly());
        const QString number = numberBox->text();
        numberBox->setFocus();
        // A real key press, so a read-only box's refusal is what is tested.
        QTest::keyClicks(numberBox, QStringLiteral("7"));
        QCOMPARE(numberBox->text(), number);
        type(e, 1, QStringLiteral("changed"));

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 0);
        QVERIFY(w.colOpenForms.isEmpty());
        // The query returns the number the row was saved under, which must equal the one shown.
        QCOMPARE(w.adventure().connection()->scalar(query).toString(), number);
    }

    void messageTextChecks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: saved
        const QString msg = QStringLiteral("Message requires at least one character of text");
        const QString sys = QStringLiteral("You must have at least one character of text in your message");
        // Messages and system messages refuse empty text with different wording.
        QTest::newRow("message emptied") << 3 << QVariant(1) << "" << msg;
        // Message 2 has no text in the fixture; OK without typing still refuses.
        QTest::newRow("message without text, untouched") << 3 << QVariant(2) << QString() << msg;
        QTest::newRow("new message without text") << 3 << QVariant() << QString() << msg;
        // A single blank counts as text and is saved.
        QTest::newRow("message of one blank") << 3 << QVariant(1) << " " << QString();
        QTest::newRow("system message emptied") << 6 << QVariant(3) << "" << sys;
        QTest::newRow("system message of one blank") << 6 << QVariant(3) << " " << QString();
    }

    void messageTextChecks()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, id);
        QFETCH(QString, text);
        QFETCH(QString, message);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, kind, maybeRef(id));
        QVERIFY(e);
        if (!id.isValid())
            type(e, 0, QStringLiteral("40"));
        if (!text.isNull())
            type(e, 1, text);
        // The focus is moved away from the text box, so the check below shows the refusal moved it
        // back.
        e->txtField.at(0)->setFocus();

        e->cmdOK->click();

        if (message.isEmpty()) {
            QCOMPARE(prompts.shown().size(), 0);
            QVERIFY(w.colOpenForms.isEmpty());
            return;
        }
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text, message);
        // The title names the kind: "Messages" or "System Messages".
        QCOMPARE(prompts.shown().first().title, kind == 3 ? QStringLiteral("Messages") : QStringLiteral("System Messages"));
        QCOMPARE(prompts.shown().first().icon, Icon::Information);
        QVERIFY(e->isVisible());
        // The focus is back on the text box.
        QCOMPARE(e->focusWidget(), e->txtField.at(1));
    }

    // Enter presses OK, also in the multi-line box; Ctrl+Enter types a line break there.
    void enterPressesOk_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("id");
        QTest::newRow("message") << 3 << QVariant(1);
        QTest::newRow("system message") << 6 << QVariant(3);
        QTest::newRow("word") << 7 << QVariant("get");
    }

    void enterPressesOk()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, id);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<EditorFrame> e = openEditor(w, kind, ref(id));
        QVERIFY(e);
        // The text box is multi-line only when it is a QPlainTextEdit; for words it is not.
        const bool multiLine = qobject_cast<QPlainTextEdit*>(e->txtField.at(1));
        // Ctrl+Enter types the line break, so plain Return below is the only key that can press
        // OK.
        type(e, 1, multiLine ? QStringLiteral("one\ntwo") : QStringLiteral("pick"));
        if (multiLine)
            QCOMPARE(e->fieldText(1), QStringLiteral("one\r\ntwo"));
        QVERIFY(e->isVisible());

        // Plain Return in the text box presses OK, even in the multi-line box.
        QTest::keyClick(e->txtField.at(1), Qt::Key_Return);

        QCOMPARE(prompts.shown().size(), 0);
        QVERIFY(w.colOpenForms.isEmpty());
        const QString query = kind == 3   ? QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 1")
                              : kind == 6 ? QStringLiteral("SELECT sys_msg FROM SysMsg WHERE sys_id = 3")
                                          : QStringLiteral("SELECT COUNT(*) FROM Words WHERE wrd_id = 100 AND wrd_text = 'pick'");
        QCOMPARE(w.adventure().connection()->scalar(query), multiLine ? QVariant("one\r\ntwo") : QVariant(1));
    }

    // A system message without a text: the error box while it opens.
    void systemMessageWithoutText_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Ignore") << int(Ignore);
        QTest::newRow("Abort") << int(Abort);
    }

    void systemMessageWithoutText()
    {
        QFETCH(int, answer);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // Queued before opening, because the error box comes while the editor opens.
        prompts.queueAnswer(Answer(answer));
        // System message 31 has NULL text in the fixture.
        QPointer<EditorFrame> e = openEditor(w, 6, RowRef{0, 31});

        const QList<Shown> errors = boxes(prompts, QStringLiteral("Error"));
        QCOMPARE(errors.size(), 1);
        // The whole text of the error box is compared, routine tag included.
        QCOMPARE(errors.first().text, QStringLiteral("Error: [94]  Invalid use of Null  [EditRecord]"));
        if (answer == Abort) {
            // Never shown, and not left standing for its kind.
            QVERIFY(w.colOpenForms.isEmpty());
            settle();
            // After deferred deletion no editor is left under the main window.
            QCOMPARE(w.findChildren<EditorFrame*>().size(), 0);
            return;
        }
        // After Ignore the editor opens on the row with an empty text box.
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->windowTitle(), QStringLiteral("System Messages - 31"));
        QCOMPARE(e->fieldText(1), QString());
        e->cmdOK->click();
        // OK on the empty text gives the system-message refusal, and the window stays.
        QCOMPARE(prompts.shown().last().text, QStringLiteral("You must have at least one character of text in your message"));
        QVERIFY(e->isVisible());
    }

    // How typed numbers read.
    void numberReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("number");
        // Blanks, tabs and line feeds are skipped wherever they are, so "\t1\n2 " reads 12 and
        // counts as a number.
        QTest::newRow("tabs and line feeds") << "\t1\n2 " << 12.0 << true;
        // Blanks between the sign and the digits are allowed too.
        QTest::newRow("sign and blanks") << " - 4 " << -4.0 << true;
        QTest::newRow("fraction") << "2.50" << 2.5 << true;
        // "&h" in lower case also marks hex: 1F is 31.
        QTest::newRow("hex") << "&h1F" << 31.0 << true;
        // "&O" marks octal: 17 is 15, but the trailing "x" makes the text not a number.
        QTest::newRow("octal") << "&O17x" << 15.0 << false;
        // The value read stops at the letters: "7abc" gives 7 and is not a number.
        QTest::newRow("trailing letters") << "7abc" << 7.0 << false;
        // A sign and a point with no digit give 0 and are not a number.
        QTest::newRow("no digits") << "-." << 0.0 << false;
        // Empty text gives 0 and is not a number.
        QTest::newRow("empty") << "" << 0.0 << false;
    }

    void numberReading()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, number);
        // Both helpers are pure functions of the text, so no window or file is needed here.
        QCOMPARE(EditorNumbers::typedNumber(text), value);
        QCOMPARE(EditorNumbers::isNumber(text), number);
    }
};

// QTEST_MAIN makes the application object and runs each private slot as a test, with init and
// cleanup around each.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
