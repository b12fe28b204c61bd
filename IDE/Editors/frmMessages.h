#pragma once
// The message editor: a message's number and the text that the "message" action prints.

#include "IDE/Editors/EditorFrame.h"

class frmMessages : public EditorFrame {
    Q_OBJECT
public:
    frmMessages(EditorHost& host, QWidget* parent);

protected:
    void fillFields(StepRunner& steps) override;
    void editing() override;
    bool checkFields() override;
    void writeNumber() override;
    void writeColumns() override;
};
