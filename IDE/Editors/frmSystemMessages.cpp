/*
 * Builds the system message form: a number box and a multi-line text box bound to sys_id and
 * sys_msg. On editing, the number box becomes read-only; checkFields refuses an empty message, and
 * writeColumns writes the text only when box 1 is marked dirty. Spelling marks on the text are
 * held back while the number and the text match a standard system message.
 */
#include "IDE/Editors/frmSystemMessages.h"

#include "Authoring/Spelling.h"
#include "Common/StepRunner.h"
#include "IDE/Editors/FieldLabels.h"
#include "IDE/Editors/SpellMarks.h"
#include "Platform/Prompts.h"

#include <QLineEdit>

namespace {

EditorFrame::Traits editorTraits()
{
    EditorFrame::Traits t;
    t.kind = 6;
    t.caption = QStringLiteral("System Messages");
    t.banner = QStringLiteral("System Messages");
    t.editCaption = QStringLiteral("System Messages - ");
    t.idColumn = QStringLiteral("sys_id");
    t.nullIsError = true;
    t.dirtyEntries = 3;
    t.twips = QSize(7710, 4095);
    t.sizable = true;
    t.helpPage = QStringLiteral("editors.html#system-messages");
    return t;
}

} // namespace

frmSystemMessages::frmSystemMessages(EditorHost& host, QWidget* parent) : EditorFrame(editorTraits(), host, parent)
{
    addLineField(0, QStringLiteral("Message  No:"), {1260, 690, 1485, 345});
    addMultiLineField(1, FieldLabels::label(u"SysMsg", u"sys_msg"), {1260, 1080, 6180, 2145});
    // A message with its standard text is not the author's to mend, as Verify leaves it.
    SpellMarks::leaveUnmarkedWhile(txtField[1], [this] {
        // A number box that does not parse as an integer, an empty one for example, keeps the
        // marks on.
        bool ok = false;
        const qint64 number = fieldText(0).toLongLong(&ok);
        return ok && Spelling::isStandardSystemMessage(number, fieldText(1));
    });
}

void frmSystemMessages::fillFields(StepRunner& steps)
{
    steps.run([&] { fillField(0, QStringLiteral("sys_id")); });
    steps.run([&] { fillField(1, QStringLiteral("sys_msg")); });
}

void frmSystemMessages::editing()
{
    // The number is shown only: the engine looks its messages up by it.
    static_cast<QLineEdit*>(txtField[0])->setReadOnly(true);
}

bool frmSystemMessages::checkFields()
{
    // Only an empty text is refused; a text made only of blanks passes.
    if (fieldText(1).isEmpty()) {
        Prompts::msgBox(QStringLiteral("You must have at least one character of text in your message"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("System Messages"));
        txtField[1]->setFocus();
        return false;
    }
    return true;
}

void frmSystemMessages::writeColumns()
{
    // sys_msg is written only when box 1 is marked dirty, and sys_id is never written here.
    if (bDirty[1])
        rsRecord.setValue(QStringLiteral("sys_msg"), fieldText(1));
}
