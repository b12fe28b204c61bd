/*
 * Edits one row of Messages: its number and its text. A new message needs a whole number from 0 to
 * 255 and at least one character of text. A stored message keeps its number, because the number
 * box is read-only, and its text is written only when its box has changed.
 */
#include "IDE/Editors/frmMessages.h"

#include "Common/StepRunner.h"
#include "Core/Numbers.h"
#include "IDE/EditorNumbers.h"
#include "IDE/Editors/FieldLabels.h"
#include "Platform/Prompts.h"

#include <QLineEdit>

namespace {

EditorFrame::Traits editorTraits()
{
    EditorFrame::Traits t;
    t.kind = 3;
    t.caption = QStringLiteral("Messages");
    t.banner = QStringLiteral("Messages");
    t.editCaption = QStringLiteral("Messages - ");
    t.newCaption = QStringLiteral("Messages - New Message");
    t.idColumn = QStringLiteral("msg_id");
    t.uniqueNumber = QStringLiteral("msg_id");
    t.dirtyEntries = 3;
    t.twips = QSize(7710, 4095);
    t.helpPage = QStringLiteral("editors.html#messages");
    return t;
}

} // namespace

frmMessages::frmMessages(EditorHost& host, QWidget* parent) : EditorFrame(editorTraits(), host, parent)
{
    addLineField(0, QStringLiteral("Message  No:"), {1260, 690, 1485, 345});
    addMultiLineField(1, FieldLabels::label(u"Messages", u"msg_text"), {1260, 1080, 6180, 2145});
}

void frmMessages::fillFields(StepRunner& steps)
{
    // The number is filled before the text; writeNumber reads the number back from its box when it
    // stores msg_id.
    steps.run([&] { fillField(0, QStringLiteral("msg_id")); });
    steps.run([&] { fillField(1, QStringLiteral("msg_text")); });
}

void frmMessages::editing()
{
    // A message keeps the number it was opened with.
    static_cast<QLineEdit*>(txtField[0])->setReadOnly(true);
}

bool frmMessages::checkFields()
{
    // Only a new message's number is checked, since a stored message's number box is read-only.
    if (bNewRecord) {
        const QString number = fieldText(0);
        const double n = EditorNumbers::typedNumber(number);
        if (!EditorNumbers::isNumber(number) || !EditorNumbers::isWhole(n) || n < 0 || n > 255) {
            Prompts::msgBox(QStringLiteral("Message ID must be a numerical value [0-255]"), Prompts::Buttons::OkOnly,
                            Prompts::Icon::Information, QStringLiteral("Messages"));
            txtField[0]->setFocus();
            return false;
        }
    }
    // The text is not trimmed: a text made only of blanks has characters and passes, unlike the
    // location and object descriptions.
    if (fieldText(1).isEmpty()) {
        Prompts::msgBox(QStringLiteral("Message requires at least one character of text"), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Information, QStringLiteral("Messages"));
        txtField[1]->setFocus();
        return false;
    }
    return true;
}

void frmMessages::writeNumber()
{
    rsRecord.setValue(QStringLiteral("msg_id"), Numbers::toLong(EditorNumbers::typedNumber(fieldText(0))));
}

void frmMessages::writeColumns()
{
    // Only a changed text is written; the number goes through writeNumber.
    if (bDirty[1])
        rsRecord.setValue(QStringLiteral("msg_text"), fieldText(1));
}
