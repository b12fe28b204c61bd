#pragma once
// The status editor: an entry of the status table, whose action text runs after every turn,
// and a free text kept with it.

#include "IDE/Editors/EditorFrame.h"

class ActionPicker;

class frmStatus : public EditorFrame {
    Q_OBJECT
public:
    frmStatus(EditorHost& host, QWidget* parent);

    ActionPicker* picker;

protected:
    void fillFields(StepRunner& steps) override;
    void creating() override;
    bool checkFields() override;
    void writeColumns() override;
};
