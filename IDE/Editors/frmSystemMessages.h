#pragma once
// The system message editor: changes the text of one of the engine's numbered messages. It
// never adds a row and never changes a number.

#include "IDE/Editors/EditorFrame.h"

class frmSystemMessages : public EditorFrame {
    Q_OBJECT
public:
    frmSystemMessages(EditorHost& host, QWidget* parent);

protected:
    void fillFields(StepRunner& steps) override;
    void editing() override;
    bool checkFields() override;
    void writeColumns() override;
};
