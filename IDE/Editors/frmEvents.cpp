/*
 * Builds the event editor on EditorFrame: two editable word boxes, an ActionPicker for the actions
 * text, and OK and Cancel. fillFields and creating both fill the word lists from the Words table
 * and the actions list before any record value is shown. checkFields cuts both words to four
 * characters, refuses empty ones, offers to add unknown words to the vocabulary, and then records
 * both word numbers. writeColumns stores these numbers, so it relies on checkFields having run
 * first on the same text.
 */
#include "IDE/Editors/frmEvents.h"

#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "IDE/Editors/ActionPicker.h"
#include "IDE/Editors/FieldLabels.h"
#include "IDE/Editors/VocabLookup.h"
#include "Platform/Prompts.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

EditorFrame::Traits editorTraits()
{
    EditorFrame::Traits t;
    t.kind = 4;
    t.caption = QStringLiteral("Events");
    t.banner = QStringLiteral("Events");
    // editing() builds its own title on the same "Events - " prefix.
    t.editCaption = QStringLiteral("Events - ");
    t.newCaption = QStringLiteral("Events - New Event");
    t.idColumn = QStringLiteral("evt_id");
    t.twips = QSize(8310, 6420);
    t.helpPage = QStringLiteral("editors.html#events");
    return t;
}

// checkFields cuts both word boxes to this length before any check, so the word that is checked,
// offered and stored is the same.
constexpr int WordLength = 4; // evt_word1 and evt_word2 hold at most 4 characters

QComboBox* wordCombo(QWidget* parent, const QString& name, const QRect& pixels)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    // With NoInsert a typed word never joins the list; the list changes only through FillVocab.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: no word of the list completes it.
    combo->setCompleter(nullptr);
    combo->setGeometry(pixels);
    return combo;
}

} // namespace

frmEvents::frmEvents(EditorHost& host, QWidget* parent) : EditorFrame(editorTraits(), host, parent)
{
    // The event number is filled by fillFields from evt_id and is shown, not edited.
    addLineField(0, QStringLiteral("Event ID:"), {1260, 690, 1485, 345})->setEnabled(false);
    QLabel* vocab = addLabel(3, FieldLabels::label(u"Events", u"evt_word1"), {60, 1200, 1140, 315});
    vocab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbWord1 = wordCombo(this, QStringLiteral("cmbWord1"), toPixels({1260, 1200, 1335, 315}));
    cmbWord2 = wordCombo(this, QStringLiteral("cmbWord2"), toPixels({2880, 1200, 1335, 315}));
    vocab->setBuddy(cmbWord1);
    QLabel* conditions = addLabel(1, QStringLiteral("Conditions and "), {60, 2160, 1140, 240});
    conditions->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ActionPicker::fitText(conditions);
    QLabel* actions = addLabel(2, FieldLabels::label(u"Events", u"evt_action"), {60, 2400, 1140, 240});
    actions->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    picker = new ActionPicker(*this, QStringLiteral("lblTextTip"), {1260, 4560, 6375, 975});
    actions->setBuddy(picker->txtActions);
    // Enter presses OK in the actions box too; Ctrl+Enter types the line break.
    picker->txtActions->installEventFilter(this);

    Line1[0]->setGeometry(toPixels({0, 5640, 8310, 15}));
    Line1[1]->setGeometry(toPixels({0, 5655, 8310, 15}));
    cmdOK->setGeometry(toPixels({2520, 5760, 1200, 360}));
    cmdCancel->setGeometry(toPixels({3840, 5760, 1200, 360}));

    // Tab moves from the first word through the picker's controls to OK and Cancel; firstField
    // gives cmbWord1 as the start.
    setTabOrder(cmbWord1, cmbWord2);
    setTabOrder(cmbWord2, picker->cmbAction);
    setTabOrder(picker->cmbAction, picker->cmdAdd);
    setTabOrder(picker->cmdAdd, picker->txtActions);
    setTabOrder(picker->txtActions, picker->cmdTip);
    setTabOrder(picker->cmdTip, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

QWidget* frmEvents::firstField() const
{
    return cmbWord1;
}

void frmEvents::FillVocab(const ConnectionPtr& cn)
{
    StepRunner steps(QStringLiteral("FillVocab"));
    QStringList words;
    // When reading fails, the return leaves both boxes with their old lists.
    if (!steps.run([&] {
            if (!cn || !cn->isOpen())
                throw VbError::objectClosed();
            // Ordered by number, so the list follows the word numbers and not the alphabet.
            Recordset rs = cn->OpenRecordset(QStringLiteral("SELECT wrd_text FROM Words ORDER BY wrd_id"));
            for (; !rs.isEOF(); rs.MoveNext())
                words << rs.value(0).toString();
        }))
        return;
    // Prepended in this order, the list begins " ", "_", then the stored words.
    words.prepend(QStringLiteral("_"));
    words.prepend(QStringLiteral(" "));
    for (QComboBox* combo : {cmbWord1, cmbWord2}) {
        // A failure on the first box returns before the second is filled.
        if (!steps.run([&] {
                combo->clear();
                combo->clearEditText();
                combo->addItems(words);
                // Dropping the selection and then the edit text leaves the box empty, not showing
                // the leading " " entry.
                combo->setCurrentIndex(-1);
                combo->clearEditText();
            }))
            return;
    }
}

void frmEvents::fillFields(StepRunner& steps)
{
    // FillVocab clears the edit text of both boxes, so it runs before the stored words are put
    // into them; the other order would wipe them.
    steps.run([&] { FillVocab(connection()); });
    steps.run([&] { picker->FillActions(); });
    // Passed over without a message: a column without a value leaves its control empty.
    StepRunner::quietly("a number that cannot be read leaves its box empty", [&] { fillField(0, QStringLiteral("evt_id")); });
    // The stored word is shown stripped of the blanks around it; a NULL column leaves the box
    // empty.
    StepRunner::quietly("a first word that cannot be read leaves its box empty", [&] {
        const QVariant v = rsRecord.value(QStringLiteral("evt_word1"));
        if (!v.isNull())
            cmbWord1->setEditText(trimBlanks(v.toString()));
    });
    StepRunner::quietly("a second word that cannot be read leaves its box empty", [&] {
        const QVariant v = rsRecord.value(QStringLiteral("evt_word2"));
        if (!v.isNull())
            cmbWord2->setEditText(trimBlanks(v.toString()));
    });
    StepRunner::quietly("an action text that cannot be read leaves its box empty", [&] {
        const QVariant v = rsRecord.value(QStringLiteral("evt_action"));
        if (!v.isNull())
            picker->setActionsText(v.toString());
    });
}

void frmEvents::editing()
{
    QString caption = QStringLiteral("Events - ");
    // The title is word1, a space, then word2, for example "Events - take lamp"; a word that
    // cannot be read is left out but the space stays.
    StepRunner::quietly("the caption only goes without the word",
                        [&] { caption += rsRecord.value(QStringLiteral("evt_word1")).toString(); });
    caption += u' ';
    StepRunner::quietly("the caption only goes without the word",
                        [&] { caption += rsRecord.value(QStringLiteral("evt_word2")).toString(); });
    setWindowTitle(caption);
}

void frmEvents::creating()
{
    // A new event has no record to read, so only the lists are filled.
    FillVocab(connection());
    picker->FillActions();
}

// True when the word is known or has just been added. A failed look-up gives false with no further
// question, and so does a No to the offer to add the word.
bool frmEvents::checkWord(QComboBox* combo)
{
    const QString word = combo->currentText();
    const std::optional<qint32> id = VocabLookup::GetWordID(word, connection());
    if (!id)
        return false;
    if (*id != VocabLookup::Missing)
        return true;
    if (Prompts::msgBox(QStringLiteral("The word [") + word
                            + QStringLiteral("] is not defined in the vocabulary, Do you want me to automatically add it "
                                             "to the vocabulary table?"),
                        Prompts::Buttons::YesNo, Prompts::Icon::Information, QStringLiteral("Error"), 1)
        != Prompts::Yes)
        return false;
    const VocabLookup::Outcome outcome = VocabLookup::CheckandUpdateVocab(connection(), word).outcome;
    // Found also counts as success, since the word is in the table either way.
    return outcome == VocabLookup::Outcome::Added || outcome == VocabLookup::Outcome::Found;
}

bool frmEvents::refuseEmptyWord(QComboBox* combo, const QString& which)
{
    // A word of blanks only counts as empty.
    if (!trimBlanks(combo->currentText()).isEmpty())
        return false;
    Prompts::msgBox(QStringLiteral("You must enter the ") + which + QStringLiteral(" Vocab word; \"_\" stands for any word"),
                    Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Events"));
    combo->setFocus();
    return true;
}

bool frmEvents::checkFields()
{
    // "lantern" becomes "lant" here, so the check below and the save both see the cut text.
    cmbWord1->setEditText(cmbWord1->currentText().left(WordLength));
    cmbWord2->setEditText(cmbWord2->currentText().left(WordLength));
    // Both before any word is offered for adding, since the save would not go on.
    if (refuseEmptyWord(cmbWord1, QStringLiteral("first")) || refuseEmptyWord(cmbWord2, QStringLiteral("second")))
        return false;
    // Short-circuited: when the first word fails, the author is not asked about the second.
    if (!checkWord(cmbWord1) || !checkWord(cmbWord2))
        return false;
    if (picker->actionsText().isEmpty()) {
        Prompts::msgBox(QStringLiteral("You must define at least one action"), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Information, QStringLiteral("Events"));
        picker->txtActions->setFocus();
        return false;
    }
    // Looked up after any addition, so that an added word is stored with its new number.
    const std::optional<qint32> word1 = VocabLookup::GetWordID(cmbWord1->currentText(), connection());
    if (!word1)
        return false;
    const std::optional<qint32> word2 = VocabLookup::GetWordID(cmbWord2->currentText(), connection());
    if (!word2)
        return false;
    // Kept for writeColumns, which reads these members and not the boxes' numbers.
    m_word1no = *word1;
    m_word2no = *word2;
    return true;
}

void frmEvents::writeColumns()
{
    // Stored as the box shows it, already cut to four characters by checkFields.
    rsRecord.setValue(QStringLiteral("evt_word1"), cmbWord1->currentText());
    rsRecord.setValue(QStringLiteral("evt_word2"), cmbWord2->currentText());
    // The actions text is stored in lower case, whatever case was typed.
    rsRecord.setValue(QStringLiteral("evt_action"), picker->actionsText().toLower());
    rsRecord.setValue(QStringLiteral("evt_word1no"), m_word1no);
    rsRecord.setValue(QStringLiteral("evt_word2no"), m_word2no);
}
