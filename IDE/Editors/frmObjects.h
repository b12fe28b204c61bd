#pragma once
// The object editor: an object's number, its description, the vocabulary word that names it
// and its start location, with boxes for the special start locations (254 carried, 253 worn,
// 252 not created). A new object can bring the two events that take and drop it.

#include "IDE/Editors/EditorFrame.h"

class QCheckBox;
class QComboBox;

class frmObjects : public EditorFrame {
    Q_OBJECT
public:
    frmObjects(EditorHost& host, QWidget* parent);

    QComboBox* cmbWord;
    QCheckBox* chkCarried;
    QCheckBox* chkWorn;
    QCheckBox* chkCreation;
    QCheckBox* chkEvent;

    bool ValidateFields();

    void chkCarried_Click();
    void chkWorn_Click();
    void chkCreation_Click();
    void txtField_LostFocus(int Index);

protected:
    void fillFields(StepRunner& steps) override;
    void editing() override;
    void creating() override;
    bool checkFields() override;
    void writeNumber() override;
    void writeColumns() override;
    bool afterStore(StepRunner& steps) override;
    void saved() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillVocab(const ConnectionPtr& cn);
    // The word as obj_name stores it: the first four characters of the combo's text.
    QString word() const;
    // Adds the GET and DROP events of the object just stored; false when a failure ends the save.
    bool addEvents(StepRunner& steps);

    bool m_eventsOwed = false; // a new object's GET and DROP events are still to be added
};
