#pragma once
// The vocabulary editor: a word of at most four characters and its word number. Words that
// share a number are synonyms; an existing word keeps its number.

#include "IDE/Editors/EditorFrame.h"

class frmVocab : public EditorFrame {
    Q_OBJECT
public:
    frmVocab(EditorHost& host, QWidget* parent);

protected:
    void fillFields(StepRunner& steps) override;
    void creating() override;
    bool checkFields() override;
    void writeNumber() override;
    void writeColumns() override;
};
