/*
 * Edits one row of Locations: its number, its description and the exits loc_exit1 to loc_exit10,
 * each shown as a direction combo beside a destination box. Opening a stored row fills the number
 * first, then the word lists and the list of objects whose start location is that number, then the
 * description and the exits. A save checks the fields with ValidateFields, writes the number
 * through writeNumber, and writes the description and each exit only when its dirty entry is set,
 * so an exit left untouched keeps its stored text.
 */
#include "IDE/Editors/frmLocations.h"

#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "Core/Numbers.h"
#include "IDE/EditorNumbers.h"
#include "IDE/Editors/FieldLabels.h"
#include "Platform/Prompts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

EditorFrame::Traits editorTraits()
{
    EditorFrame::Traits t;
    t.kind = 1;
    t.caption = QStringLiteral("Locations");
    t.banner = QStringLiteral("Locations");
    t.editCaption = QStringLiteral("Locations - ");
    t.newCaption = QStringLiteral("Locations - New Location");
    t.idColumn = QStringLiteral("loc_id");
    t.uniqueNumber = QStringLiteral("loc_id");
    // One dirty entry for each field box: 0 the number, 1 the description, 2 to 11 the ten
    // destinations, which also stand for their direction words.
    t.dirtyEntries = 12;
    t.twips = QSize(7710, 5880);
    // A description runs over several lines: Enter types the line break here.
    t.enterPressesOk = false;
    t.helpPage = QStringLiteral("editors.html#locations");
    return t;
}

// The heights, in twips, of the five exit rows; exits 1 to 5 fill the left column and exits 6 to
// 10 the right, at the same heights.
constexpr int ExitRows[5] = {3195, 3600, 4035, 4440, 4845};
constexpr int ExitTextLength = 8; // loc_exit1 to loc_exit12 hold at most 8 characters

// A destination the engine can move to: a location number from 0 to 255, in plain digits, as
// the engine reads the number after the direction word.
bool isDestination(QStringView text)
{
    // For example, " 12 " trims to "12" and gives 12, which is accepted; "256" is refused by the
    // final test; "0012" is refused by its length before any digit is read.
    const QStringView t = trimmedBlanks(text);
    if (t.isEmpty() || t.size() > 3)
        return false;
    int n = 0;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n <= 255;
}

} // namespace

frmLocations::frmLocations(EditorHost& host, QWidget* parent) : EditorFrame(editorTraits(), host, parent)
{
    addLineField(0, QStringLiteral("Location  No:"), {1260, 690, 1485, 345})
        ->setToolTip(QStringLiteral("Enter a unique location number"));
    addMultiLineField(1, FieldLabels::label(u"Locations", u"loc_desc"), {1260, 1080, 6180, 2025})
        ->setToolTip(QStringLiteral("Describe your location"));
    for (int i = 0; i < Exits; ++i) {
        const bool left = i < 5;
        const int y = ExitRows[i % 5];
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("cmbMove(%1)").arg(i));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // What is typed stays as typed: no word of the list completes it.
        combo->setCompleter(nullptr);
        // The right column's combos end where its number boxes begin (3720).
        combo->setGeometry(toPixels({left ? 1200 : 3000, y, left ? 735 : 720, 315}));
        cmbMove[i] = combo;
        // Box i + 2 is the destination of exit i + 1, so its field index is also that exit's dirty
        // entry.
        const int box = i + 2;
        addLineField(box, QString(), {left ? 1980 : 3720, y, box == 5 || box == 10 ? 900 : 870, 315});
        // A new direction word is a change of its exit, as a new destination is.
        connect(combo, &QComboBox::editTextChanged, this, [this, box] { txtField_Change(box); });
    }
    QLabel* exits = addLabel(3, FieldLabels::label(u"Locations", u"loc_exit1"), {120, ExitRows[0], 1020, 315});
    exits->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* objects = addLabel(2, QStringLiteral("Objects:"), {4650, 3240, 1050, 255});
    objects->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lstObjects = new QListWidget(this);
    lstObjects->setObjectName(QStringLiteral("lstObjects"));
    lstObjects->setToolTip(QStringLiteral("Objects that start here"));
    lstObjects->setGeometry(toPixels({5760, 3240, 1695, 1815}));
    objects->setBuddy(lstObjects);

    // Number, description, each exit's word and destination, the buttons, then the objects.
    QWidget* previous = txtField[1];
    // Each exit's word comes before its destination, so Tab moves across a row before going down
    // to the next exit.
    for (int i = 0; i < Exits; ++i) {
        setTabOrder(previous, cmbMove[i]);
        setTabOrder(cmbMove[i], txtField[i + 2]);
        previous = txtField[i + 2];
    }
    setTabOrder(previous, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, lstObjects);
}

frmLocations::Exit frmLocations::splitExit(const QString& stored)
{
    // The word is cut at the first blank only: "north 12" gives "north" and "12", while "go north
    // 12" gives "go" and "north 12".
    const qsizetype blank = stored.indexOf(u' ');
    if (blank < 0)
        return {};
    return {trimBlanks(QStringView(stored).left(blank + 1)), stored.mid(blank + 1)};
}

QString frmLocations::joinExit(const QString& word, const QString& destination)
{
    // Two empty parts give an empty text after the trim, which is how a cleared exit is written;
    // "n" and "5" give "n 5", three characters.
    return trimBlanks(word + u' ' + destination);
}

void frmLocations::FillLocations(const ConnectionPtr& cn)
{
    StepRunner steps(QStringLiteral("FillLocations"));
    QStringList words;
    if (!steps.run([&] {
            if (!cn || !cn->isOpen())
                throw VbError::objectClosed();
            // Every word of the vocabulary, movement words included, in row order; a failure here
            // leaves all ten combos as they were.
            Recordset rs = cn->OpenRecordset(QStringLiteral("SELECT wrd_text FROM Words ORDER BY rowid"));
            for (; !rs.isEOF(); rs.MoveNext())
                words << rs.value(0).toString();
        }))
        return;
    // The empty first item lets an exit be cleared by choosing it from the list.
    words.prepend(QString());
    for (QComboBox* combo : cmbMove) {
        if (!steps.run([&] {
                combo->clear();
                combo->clearEditText();
                combo->addItems(words);
            }))
            return;
    }
}

void frmLocations::FillObjects(const ConnectionPtr& cn)
{
    StepRunner steps(QStringLiteral("FillObjects"));
    steps.run([&] {
        if (!cn || !cn->isOpen())
            throw VbError::objectClosed();
        Recordset rs = cn->OpenRecordset(
            QStringLiteral("SELECT obj_desc FROM Objects WHERE obj_startloc = ? ORDER BY rowid"), {fieldText(0)});
        QStringList descriptions;
        for (; !rs.isEOF(); rs.MoveNext())
            descriptions << rs.value(0).toString();
        lstObjects->addItems(descriptions);
    });
}

void frmLocations::fillFields(StepRunner& steps)
{
    // Without the number, neither the objects nor the other fields can be tied to the row, so a
    // failure here ends the fill.
    if (!steps.run([&] { fillField(0, QStringLiteral("loc_id")); }))
        return;
    FillLocations(connection());
    FillObjects(connection());
    // From here on a failing step is passed over without a message: a column without a value
    // leaves its controls empty.
    StepRunner::quietly("a description that cannot be read leaves its box empty",
                        [&] { fillField(1, QStringLiteral("loc_desc")); });
    for (int n = 1; n <= Exits; ++n) {
        StepRunner::quietly("an exit that cannot be read leaves its word and destination empty", [&] {
            const QVariant stored = rsRecord.value(QStringLiteral("loc_exit%1").arg(n));
            // A null column leaves both controls empty; a stored text without a blank does the
            // same, since splitExit then gives two empty parts.
            if (stored.isNull())
                return;
            const Exit exit = splitExit(stored.toString());
            cmbMove[n - 1]->setEditText(exit.word);
            setFieldText(n + 1, exit.destination);
        });
    }
}

void frmLocations::editing()
{
    // A location keeps the number it was opened with: exits and objects refer to it.
    static_cast<QLineEdit*>(txtField[0])->setReadOnly(true);
}

void frmLocations::creating()
{
    FillLocations(connection());
    // A location that is not yet stored has no objects starting at it, so the list and its label
    // are hidden.
    lstObjects->hide();
    lblField[2]->hide();
}

bool frmLocations::refuse(const QString& message, QWidget* focus)
{
    // Always returns false, so that `return refuse(...)` both shows the message and fails the
    // check.
    if (focus)
        focus->setFocus();
    Prompts::msgBox(message, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Taleweave IDE"));
    return false;
}

bool frmLocations::ValidateFields()
{
    return StepRunner::once(QStringLiteral("ValidateFields"), false, [&] {
        if (trimBlanks(fieldText(1)).isEmpty())
            return refuse(QStringLiteral("Location description cannot be blank"), nullptr);
        // Only a new location's number is written, so only a new one's is checked.
        if (bNewRecord) {
            const QString number = fieldText(0);
            const double id = EditorNumbers::typedNumber(number);
            if (!EditorNumbers::isNumber(number) || !EditorNumbers::isWhole(id) || id < 0 || id > 255)
                return refuse(QStringLiteral("Location ID must be a numerical value [0-255]"), nullptr);
        }
        for (int n = 1; n <= Exits; ++n) {
            QComboBox* word = cmbMove[n - 1];
            QWidget* destination = txtField[n + 1];
            const QString w = word->currentText();
            const QString d = fieldText(n + 1);
            // The two halves must be both filled or both empty, for every exit shown, whether or
            // not it was touched.
            if (!w.isEmpty() && d.isEmpty())
                return refuse(QStringLiteral("Invalid movement, Please enter a valid location to move to"), destination);
            if (w.isEmpty() && !d.isEmpty())
                return refuse(QStringLiteral("Invalid movement, Please enter a valid direction"), word);
            // An exit that is written must be one the engine can take; one left as it was is
            // kept as stored.
            if (!bDirty[n + 1] || (w.isEmpty() && d.isEmpty()))
                continue;
            if (!isDestination(d))
                return refuse(QStringLiteral("Invalid movement, Please enter a valid location to move to"), destination);
            // The stored text is the word, one blank and the destination: "north" and "12" make
            // "north 12", 8 characters, which is accepted; "northeast" and "1" make 11 and are
            // refused.
            if (joinExit(w, d).size() > ExitTextLength)
                return refuse(QStringLiteral("Invalid movement, the direction and the location together cannot be "
                                             "longer than 8 characters"),
                              word);
        }
        return true;
    });
}

bool frmLocations::changesToSave() const
{
    // Any dirty entry counts, so a change to the description alone or to one destination alone is
    // enough for a save.
    return bDirty.contains(true);
}

void frmLocations::writeNumber()
{
    // The typed text is read as a number and stored as a whole number; for a new row
    // ValidateFields has held it to 0 to 255.
    rsRecord.setValue(QStringLiteral("loc_id"), Numbers::toLong(EditorNumbers::typedNumber(fieldText(0))));
}

void frmLocations::writeColumns()
{
    if (bDirty[1])
        rsRecord.setValue(QStringLiteral("loc_desc"), fieldText(1));
    for (int n = 1; n <= Exits; ++n) {
        if (bDirty[n + 1])
            rsRecord.setValue(QStringLiteral("loc_exit%1").arg(n), joinExit(cmbMove[n - 1]->currentText(), fieldText(n + 1)));
    }
}
