#pragma once
// The event editor: the two words that select an event entry, a verb and a noun of the
// vocabulary (or "_"), and its action text.

#include "IDE/Editors/EditorFrame.h"

class ActionPicker;
class QComboBox;

class frmEvents : public EditorFrame {
    Q_OBJECT
public:
    frmEvents(EditorHost& host, QWidget* parent);

    QComboBox* cmbWord1;
    QComboBox* cmbWord2;
    ActionPicker* picker;

protected:
    void fillFields(StepRunner& steps) override;
    void editing() override;
    void creating() override;
    bool checkFields() override;
    void writeColumns() override;
    QWidget* firstField() const override;

private:
    void FillVocab(const ConnectionPtr& cn);
    // The word's look-up, with the offer to add a word the vocabulary lacks: false ends the
    // save.
    bool checkWord(QComboBox* combo);
    // An empty word (or one of blanks) never matches a command: true after refusing it with
    // the message that names the box, the focus put there.
    bool refuseEmptyWord(QComboBox* combo, const QString& which);

    qint32 m_word1no = -1;
    qint32 m_word2no = -1;
};
