/*
 * Builds the word form: a number box and a word box of at most four characters. The number box is
 * disabled until creating enables it for a new word, checkFields tests the number only when
 * bNewRecord is set, and writeNumber stores it in wrd_id as a whole number. writeColumns writes
 * wrd_text only when box 1 is marked dirty.
 */
#include "IDE/Editors/frmVocab.h"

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
    t.kind = 7;
    t.caption = QStringLiteral("Vocab");
    t.banner = QStringLiteral("Vocab");
    t.editCaption = QStringLiteral("Vocab - ");
    t.newCaption = QStringLiteral("Vocab - New Word");
    t.idColumn = QStringLiteral("wrd_id");
    t.dirtyEntries = 3;
    t.twips = QSize(7710, 2280);
    t.helpPage = QStringLiteral("editors.html#vocabulary");
    return t;
}

} // namespace

frmVocab::frmVocab(EditorHost& host, QWidget* parent) : EditorFrame(editorTraits(), host, parent)
{
    // The number is typed only for a new word.
    addLineField(0, QStringLiteral("Vocab  No:"), {1260, 690, 1485, 345})->setEnabled(false);
    addLineField(1, FieldLabels::label(u"Words", u"wrd_text"), {1260, 1080, 1500, 345})->setMaxLength(4);
}

void frmVocab::fillFields(StepRunner& steps)
{
    steps.run([&] { fillField(0, QStringLiteral("wrd_id")); });
    steps.run([&] { fillField(1, QStringLiteral("wrd_text")); });
}

void frmVocab::creating()
{
    txtField[0]->setEnabled(true);
}

bool frmVocab::checkFields()
{
    // An existing word keeps its number, so only a new word's number is checked.
    if (!bNewRecord)
        return true;
    const double n = EditorNumbers::typedNumber(fieldText(0));
    // The negated comparison also catches any value that does not compare above zero: "3" passes,
    // while "0" and "-1" fail, and "2.5" fails as not whole.
    if (!(n > 0) || !EditorNumbers::isWhole(n)) {
        Prompts::msgBox(QStringLiteral("Word ID must be greater than zero"), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Exclamation, QStringLiteral("Error"));
        txtField[0]->setFocus();
        return false;
    }
    return true;
}

void frmVocab::writeNumber()
{
    // The typed text goes through the same typedNumber parse that checkFields tested.
    rsRecord.setValue(QStringLiteral("wrd_id"), Numbers::toLong(EditorNumbers::typedNumber(fieldText(0))));
}

void frmVocab::writeColumns()
{
    // An unchanged word box leaves wrd_text untouched.
    if (bDirty[1])
        rsRecord.setValue(QStringLiteral("wrd_text"), fieldText(1));
}
