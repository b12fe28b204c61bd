/*
 * Edits one row of Objects: its number, its description, its naming word (obj_name), its start
 * location and its carried and worn flags. The three check boxes and the start box mirror each
 * other: clicking a box writes its special number into the start box, and leaving the start box
 * ticks the box whose number it holds. On save the fields are checked and the row is written.
 * afterStore then offers to add the typed word to the vocabulary and, if the events box was ticked
 * when the number was written, inserts a GET and a DROP event for the object.
 */
#include "IDE/Editors/frmObjects.h"

#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "Core/Numbers.h"
#include "IDE/EditorNumbers.h"
#include "IDE/Editors/FieldLabels.h"
#include "IDE/Editors/VocabLookup.h"
#include "Platform/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

EditorFrame::Traits editorTraits()
{
    EditorFrame::Traits t;
    t.kind = 2;
    t.caption = QStringLiteral("Objects");
    t.banner = QStringLiteral("Objects");
    t.editCaption = QStringLiteral("Objects - ");
    t.newCaption = QStringLiteral("Objects - New Object");
    t.idColumn = QStringLiteral("obj_desc");
    t.uniqueNumber = QStringLiteral("obj_id");
    t.dirtyEntries = 5;
    t.twips = QSize(7710, 4095);
    t.helpPage = QStringLiteral("editors.html#objects");
    return t;
}

// The start locations that have a special meaning; any other start number is an ordinary location.
constexpr qint32 NotCreated = 252;
constexpr qint32 Worn = 253;
constexpr qint32 Carried = 254;

// A check box whose caption wraps onto further lines within the box's width, as a long
// caption beside a narrow box needs.
class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        opt.text.clear();
        // The style draws the box with no caption. The caption is then drawn wrapped in the space
        // to the right of the indicator, 5 pixels clear of it.
        p.drawControl(QStyle::CE_CheckBox, opt);
        const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
        const QRect text = rect().adjusted(indicator.right() + 5, 0, 0, 0);
        p.drawItemText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(),
                       isEnabled(), caption, QPalette::WindowText);
    }
    // The wrapped caption lies outside the area the style would count as the button, so a click
    // anywhere inside the widget toggles it.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QCheckBox* checkBox(QCheckBox* box, const QString& name, const QRect& pixels)
{
    box->setObjectName(name);
    box->setGeometry(pixels);
    return box;
}

} // namespace

frmObjects::frmObjects(EditorHost& host, QWidget* parent) : EditorFrame(editorTraits(), host, parent)
{
    addLineField(0, QStringLiteral("Object  No:"), {1260, 690, 1485, 345})
        ->setToolTip(QStringLiteral("A unique object number"));
    QLineEdit* description = addLineField(1, FieldLabels::label(u"Objects", u"obj_desc"), {1260, 1110, 6180, 345});
    description->setToolTip(QStringLiteral("A description of your object"));
    markSpelling(description);
    cmbWord = new QComboBox(this);
    cmbWord->setObjectName(QStringLiteral("cmbWord"));
    cmbWord->setEditable(true);
    cmbWord->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: no word of the list completes it.
    cmbWord->setCompleter(nullptr);
    cmbWord->setToolTip(QStringLiteral("Vocab associated with this object"));
    cmbWord->setGeometry(toPixels({1260, 1560, 1575, 315}));
    QLabel* vocab = addLabel(3, FieldLabels::label(u"Objects", u"obj_name"), {60, 1560, 1140, 315});
    vocab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vocab->setBuddy(cmbWord);
    addLineField(2, QStringLiteral("Start Loc:"), {1260, 2040, 870, 345})->setToolTip(QStringLiteral("Where the object starts"));
    // The filter lets a focus loss from the start box tick the check boxes by its text (see
    // eventFilter).
    txtField[2]->installEventFilter(this);

    chkCarried = checkBox(new QCheckBox(QStringLiteral("Carried"), this), QStringLiteral("chkCarried"),
                          toPixels({2280, 2040, 975, 255}));
    chkWorn = checkBox(new QCheckBox(QStringLiteral("Worn"), this), QStringLiteral("chkWorn"), toPixels({2280, 2400, 855, 255}));
    // Wider than its 1455 twips, up to the events box, so that a wider screen font is not cut.
    chkCreation = checkBox(new QCheckBox(QStringLiteral("Not created yet"), this), QStringLiteral("chkCreation"),
                           toPixels({2280, 2760, 1980, 255}));
    chkEvent = checkBox(new WrappingCheckBox(QStringLiteral("Automatically Create GET / DROP Events for this Object"), this),
                        QStringLiteral("chkEvent"), toPixels({4320, 1980, 2775, 375}));
    // Only the author's own clicks run the rules; a box set by the editor does not.
    connect(chkCarried, &QCheckBox::clicked, this, &frmObjects::chkCarried_Click);
    connect(chkWorn, &QCheckBox::clicked, this, &frmObjects::chkWorn_Click);
    connect(chkCreation, &QCheckBox::clicked, this, &frmObjects::chkCreation_Click);

    // This window's rule and buttons stand higher than the frame puts them.
    Line1[0]->setGeometry(toPixels({0, 3480, 7575, 15}));
    Line1[1]->setGeometry(toPixels({0, 3495, 7575, 15}));
    cmdOK->setGeometry(toPixels({2400, 3600, 1200, 360}));
    cmdCancel->setGeometry(toPixels({3720, 3600, 1200, 360}));

    QWidget* order[] = {txtField[0], txtField[1], cmbWord, txtField[2], chkCarried, chkWorn,
                        chkCreation, chkEvent,    cmdOK,   cmdCancel};
    // Each control is placed after the one before it, giving a tab order from the number down to
    // Cancel.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QString frmObjects::word() const
{
    // For example, "lantern" is stored as "lant"; a word of four or fewer characters is kept
    // whole.
    return cmbWord->currentText().left(4);
}

void frmObjects::FillVocab(const ConnectionPtr& cn)
{
    StepRunner::once(QStringLiteral("FillVocab"), [&] {
        if (!cn || !cn->isOpen())
            throw VbError::objectClosed();
        // The movement words 1 to 12 name no object.
        Recordset rs = cn->OpenRecordset(QStringLiteral("SELECT wrd_text FROM Words WHERE wrd_id >= 13 ORDER BY rowid"));
        // The blank first item gives an object with no word a choice in the list; clearEditText
        // comes after addItems, which would otherwise leave that first item showing.
        QStringList words{QStringLiteral(" ")};
        for (; !rs.isEOF(); rs.MoveNext())
            words << rs.value(0).toString();
        cmbWord->clear();
        cmbWord->addItems(words);
        cmbWord->clearEditText();
    });
}

void frmObjects::fillFields(StepRunner& steps)
{
    // The list is filled before the stored word is set, since clearing it afterwards would empty
    // the word.
    FillVocab(connection());
    if (!steps.run([&] { fillField(0, QStringLiteral("obj_id")); }) || !steps.run([&] { fillField(1, QStringLiteral("obj_desc")); }))
        return;
    if (!steps.run([&] {
            const QVariant name = rsRecord.value(QStringLiteral("obj_name"));
            if (!name.isNull())
                cmbWord->setEditText(name.toString());
        }))
        return;
    if (!steps.run([&] { fillField(2, QStringLiteral("obj_startloc")); }))
        return;
    steps.run([&] {
        const QVariant start = rsRecord.value(QStringLiteral("obj_startloc"));
        // A null start is read as -1, which matches no special number and ticks none of the boxes.
        const qint64 at = start.isNull() ? -1 : start.toLongLong();
        chkCreation->setChecked(at == NotCreated);
        // An object the engine gives the player at the start shows as carried, wherever its
        // start location says it is, so that a save does not take it away.
        chkCarried->setChecked(at == Carried || rsRecord.value(QStringLiteral("obj_carried")).toBool());
        // Worn comes from obj_worn alone, not from a start of 253.
        chkWorn->setChecked(rsRecord.value(QStringLiteral("obj_worn")).toBool());
    });
}

void frmObjects::editing()
{
    // The events box is offered only for a new object.
    chkEvent->hide();
    // The number of a stored object cannot be changed.
    txtField[0]->setEnabled(false);
}

void frmObjects::creating()
{
    FillVocab(connection());
}

void frmObjects::chkCarried_Click()
{
    StepRunner::once(QStringLiteral("chkCarried_Click"), [&] {
        if (chkCarried->isChecked()) {
            chkCreation->setChecked(false);
            // A carried object starts at 254. Unticking carried clears the start box, and
            // ValidateFields puts 252 there if nothing else is typed; worn is left as it was.
            setFieldText(2, QString::number(Carried));
        } else {
            setFieldText(2, QString());
        }
    });
}

void frmObjects::chkWorn_Click()
{
    StepRunner::once(QStringLiteral("chkWorn_Click"), [&] {
        if (chkWorn->isChecked()) {
            chkCreation->setChecked(false);
            // Worn sets 253 and unticks not-created, but leaves carried as it was.
            setFieldText(2, QString::number(Worn));
        } else {
            setFieldText(2, QString());
        }
    });
}

void frmObjects::chkCreation_Click()
{
    StepRunner::once(QStringLiteral("chkCreation_Click"), [&] {
        if (chkCreation->isChecked()) {
            chkWorn->setChecked(false);
            chkCarried->setChecked(false);
            // Not created excludes carried and worn, so both are unticked and the start becomes
            // 252.
            setFieldText(2, QString::number(NotCreated));
        } else {
            setFieldText(2, QString());
        }
    });
}

void frmObjects::txtField_LostFocus(int Index)
{
    if (Index != 2)
        return;
    StepRunner::once(QStringLiteral("txtField_LostFocus"), [&] {
        // Compared as typed: a number with blanks around it ticks none.
        const QString start = fieldText(2);
        // For example, "253" ticks worn and unticks the other two; "12" or an empty box unticks
        // all three.
        chkCreation->setChecked(start == QString::number(NotCreated));
        chkWorn->setChecked(start == QString::number(Worn));
        chkCarried->setChecked(start == QString::number(Carried));
    });
}

bool frmObjects::eventFilter(QObject* watched, QEvent* event)
{
    // Only the start box's focus loss is handled here; every event, that one included, still goes
    // on to EditorFrame.
    if (watched == txtField.value(2) && event->type() == QEvent::FocusOut) {
        // The focus going to another control, not the window losing it to another window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtField_LostFocus(2);
    }
    return EditorFrame::eventFilter(watched, event);
}

bool frmObjects::checkFields()
{
    // OK ends the start box's edit as leaving it does: Enter there presses OK without the
    // focus ever leaving, and the boxes must not be saved behind the typed number.
    if (focusWidget() == txtField[2])
        txtField_LostFocus(2);
    return ValidateFields();
}

bool frmObjects::ValidateFields()
{
    return StepRunner::once(QStringLiteral("ValidateFields"), false, [&] {
        // An object without a start location starts nowhere until an action creates it.
        if (trimBlanks(fieldText(2)).isEmpty())
            setFieldText(2, QString::number(NotCreated));
        // The start box is filled before the description is checked, so it keeps 252 even when the
        // save is then refused.
        if (trimBlanks(fieldText(1)).isEmpty()) {
            Prompts::msgBox(QStringLiteral("Object requires a description"), Prompts::Buttons::OkOnly,
                            Prompts::Icon::Information, QStringLiteral("Objects"));
            txtField[1]->setFocus();
            return false;
        }
        const QString number = fieldText(0);
        const double id = EditorNumbers::typedNumber(number);
        // The number must read as a number in every case; the whole 0 to 255 range is enforced
        // only for a new object, whose number is the one written.
        if (!EditorNumbers::isNumber(number)
            || (bNewRecord && (!EditorNumbers::isWhole(id) || id < 0 || id > 255))) {
            Prompts::msgBox(QStringLiteral("Object ID must be a numerical value [0-255]"), Prompts::Buttons::OkOnly,
                            Prompts::Icon::Information, QStringLiteral("Objects"));
            txtField[0]->setFocus();
            return false;
        }
        return true;
    });
}

void frmObjects::writeNumber()
{
    rsRecord.setValue(QStringLiteral("obj_id"), Numbers::toLong(EditorNumbers::typedNumber(fieldText(0))));
    // The events box is read when the number is written; afterStore acts on it after the row is
    // stored.
    m_eventsOwed = chkEvent->isChecked();
}

void frmObjects::writeColumns()
{
    if (bDirty[1])
        rsRecord.setValue(QStringLiteral("obj_desc"), fieldText(1));
    // The word and the carried and worn flags are written on every save, changed or not; word()
    // cuts the word to four characters.
    rsRecord.setValue(QStringLiteral("obj_name"), word());
    // The database takes the start box's text as a whole number, or refuses it.
    if (bDirty[2])
        rsRecord.setValue(QStringLiteral("obj_startloc"), fieldText(2));
    rsRecord.setValue(QStringLiteral("obj_carried"), chkCarried->isChecked());
    rsRecord.setValue(QStringLiteral("obj_worn"), chkWorn->isChecked());
}

bool frmObjects::afterStore(StepRunner& steps)
{
    const auto ask = [](const QString& word) {
        return Prompts::msgBox(QStringLiteral("Do you want to automatically add ") + word
                                   + QStringLiteral(" to your vocabulary list (Hint: It will save you time) ?"),
                               Prompts::Buttons::YesNo, Prompts::Icon::Question, QStringLiteral("Objects"), 1)
            == Prompts::Yes;
    };
    // The whole combo text is looked up, not only its first four characters; only an Error outcome
    // ends the save, so declining to add the word does not.
    bool done = VocabLookup::CheckandUpdateVocab(connection(), cmbWord->currentText(), ask).outcome
        != VocabLookup::Outcome::Error;
    if (done && m_eventsOwed) {
        done = addEvents(steps);
        // Cleared once the events are added, so a further afterStore does not add them again;
        // after a failure it stays set.
        if (done)
            m_eventsOwed = false;
    }
    return done;
}

bool frmObjects::addEvents(StepRunner& steps)
{
    const QString noun = word();
    const std::optional<qint32> get = VocabLookup::GetWordID(QStringLiteral("get"), connection());
    // A look-up that fails (no value) ends the save; a word that is simply absent comes back as
    // Missing and is handled below.
    if (!get)
        return false;
    const std::optional<qint32> name = VocabLookup::GetWordID(noun, connection());
    if (!name)
        return false;
    const std::optional<qint32> drop = VocabLookup::GetWordID(QStringLiteral("drop"), connection());
    if (!drop)
        return false;

    // An event with a word that the vocabulary lacks never matches a command: it is left out,
    // and the author is told which words are missing.
    const bool makeGet = *get != VocabLookup::Missing && *name != VocabLookup::Missing;
    const bool makeDrop = *drop != VocabLookup::Missing && *name != VocabLookup::Missing;
    // For example, with "get" and the noun "lamp" missing but "drop" present, neither event is
    // made and the message reads "The GET and DROP events were ... the words [get] and [lamp]";
    // three missing words are joined as "[get], [drop] and [lamp]".
    if (!makeGet || !makeDrop) {
        QStringList missing;
        if (*get == VocabLookup::Missing)
            missing << QStringLiteral("[get]");
        if (*drop == VocabLookup::Missing)
            missing << QStringLiteral("[drop]");
        if (*name == VocabLookup::Missing)
            missing << u'[' + noun + u']';
        const QString events = !makeGet && !makeDrop ? QStringLiteral("The GET and DROP events were")
                               : !makeGet            ? QStringLiteral("The GET event was")
                                                     : QStringLiteral("The DROP event was");
        const QString words = missing.size() == 1 ? QStringLiteral("the word ") + missing.first()
                                                  : QStringLiteral("the words ") + missing.mid(0, missing.size() - 1).join(QStringLiteral(", "))
                                  + QStringLiteral(" and ") + missing.last();
        Prompts::msgBox(events + QStringLiteral(" not created for this object, as the vocabulary lacks ") + words,
                        Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Objects"));
    }
    // With nothing to insert, the save goes on without touching the Events table.
    if (!makeGet && !makeDrop)
        return true;

    return steps.attempt([&] {
        if (!connection() || !connection()->isOpen())
            throw VbError::objectClosed();
        Connection& cn = *connection();
        // The action names the object's stored number: object 5 gives "get 5 ok" and "drop 5 ok".
        const QString number = QString::number(rsRecord.value(QStringLiteral("obj_id")).toLongLong());
        const qint16 n = Numbers::shortOf(*name);
        const QString insert = QStringLiteral(
            "INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) VALUES (?, ?, ?, ?, ?)");
        // The inserts that are made run inside one transaction, which is committed only after both
        // have run.
        Transaction both(cn);
        if (makeGet)
            cn.Execute(insert, {QStringLiteral("get"), noun, QStringLiteral("get ") + number + QStringLiteral(" ok"),
                                Numbers::shortOf(*get), n});
        if (makeDrop)
            cn.Execute(insert, {QStringLiteral("drop"), noun, QStringLiteral("drop ") + number + QStringLiteral(" ok"),
                                Numbers::shortOf(*drop), n});
        both.commit();
    }) == StepRunner::Outcome::Done;
}

void frmObjects::saved()
{
    // Once the row is saved, the record is closed.
    rsRecord.Close();
}
