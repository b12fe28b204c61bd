/*
 * Builds the status editor's form on the EditorFrame base and fills the hooks the base declares.
 * fillFields loads a record's columns into the boxes, and creating fills only the action list.
 * checkFields refuses a blank actions text, and writeColumns copies the word and the actions back
 * to rsRecord. The ActionPicker made in the constructor owns the action list and the actions text
 * box, and the form reads and writes that text only through the picker.
 */
#include "IDE/Editors/frmStatus.h"

#include "Common/StepRunner.h"
#include "IDE/Editors/ActionPicker.h"
#include "IDE/Editors/FieldLabels.h"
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
    t.kind = 5;
    t.caption = QStringLiteral("Status");
    t.banner = QStringLiteral("Status");
    t.editCaption = QStringLiteral("Status - ");
    t.newCaption = QStringLiteral("Status - New Status");
    t.idColumn = QStringLiteral("evt_id");
    // The status editor reports a column without a value.
    t.nullIsError = true;
    t.twips = QSize(8310, 5925);
    t.helpPage = QStringLiteral("editors.html#status");
    return t;
}

} // namespace

frmStatus::frmStatus(EditorHost& host, QWidget* parent) : EditorFrame(editorTraits(), host, parent)
{
    // Box 0 only shows the id, so it is disabled and writeColumns never writes evt_id.
    addLineField(0, QStringLiteral("Status ID:"), {1260, 690, 1485, 345})->setEnabled(false);
    // Box 1 is given no label of its own; the label at index 3 is made next and bound to it as
    // buddy, so its mnemonic focuses the word box.
    QLineEdit* vocab = addLineField(1, QString(), {1260, 1200, 1485, 345});
    QLabel* vocabLabel = addLabel(3, FieldLabels::label(u"Status", u"evt_word"), {60, 1200, 1140, 345});
    vocabLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vocabLabel->setBuddy(vocab);
    // Its buddy can only be set once the picker, which owns the actions text box, has been made.
    QLabel* actions = addLabel(1, FieldLabels::label(u"Status", u"evt_action"), {60, 2160, 1140, 240});
    actions->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    picker = new ActionPicker(*this, QStringLiteral("lblTipText"), {1260, 4560, 6255, 615});
    actions->setBuddy(picker->txtActions);
    // Enter presses OK in the actions box too; Ctrl+Enter types the line break.
    picker->txtActions->installEventFilter(this);

    // The base frame's separator lines and buttons are moved below the picker, whose area ends at
    // 4560 + 615 = 5175.
    Line1[0]->setGeometry(toPixels({0, 5280, 8310, 15}));
    Line1[1]->setGeometry(toPixels({0, 5295, 8310, 15}));
    cmdOK->setGeometry(toPixels({2400, 5400, 1200, 360}));
    cmdCancel->setGeometry(toPixels({3720, 5400, 1200, 360}));

    // Tab runs word, action list, Add, actions text, tip button, OK, Cancel; the disabled id box
    // is left out.
    setTabOrder(vocab, picker->cmbAction);
    setTabOrder(picker->cmbAction, picker->cmdAdd);
    setTabOrder(picker->cmdAdd, picker->txtActions);
    setTabOrder(picker->txtActions, picker->cmdTip);
    setTabOrder(picker->cmdTip, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

void frmStatus::fillFields(StepRunner& steps)
{
    // The action list is filled before any column is read, and this step's result is not checked,
    // so a failure here does not stop the id and the word from loading.
    steps.run([&] { picker->FillActions(); });
    // If the id or the word step fails, the later steps are skipped and the actions text keeps
    // whatever it showed before.
    if (!steps.run([&] { fillField(0, QStringLiteral("evt_id")); }))
        return;
    if (!steps.run([&] { fillField(1, QStringLiteral("evt_word")); }))
        return;
    steps.run([&] {
        const QVariant v = rsRecord.value(QStringLiteral("evt_action"));
        // A null evt_action is raised as an error through the step runner rather than shown as
        // empty text.
        if (v.isNull())
            throw VbError::invalidUseOfNull();
        picker->setActionsText(v.toString());
    });
}

void frmStatus::creating()
{
    picker->FillActions();
}

bool frmStatus::checkFields()
{
    // An entry without an action would end the status table's run early: every later entry
    // would never be reached.
    if (picker->actionsText().trimmed().isEmpty()) {
        Prompts::msgBox(QStringLiteral("You must define at least one action"), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Information, QStringLiteral("Events"));
        // Focus goes to the actions box so that an action can be typed straight away.
        picker->txtActions->setFocus();
        return false;
    }
    return true;
}

void frmStatus::writeColumns()
{
    rsRecord.setValue(QStringLiteral("evt_word"), fieldText(1));
    // Actions are stored in lower case whatever case they were typed in.
    rsRecord.setValue(QStringLiteral("evt_action"), picker->actionsText().toLower());
}
