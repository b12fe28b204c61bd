#pragma once
// The location editor: a location's number, its description and the first ten of its twelve
// exits, each a direction word and the number of the location it leads to, with the objects
// that start there beside them.

#include "IDE/Editors/EditorFrame.h"

class QComboBox;
class QListWidget;

class frmLocations : public EditorFrame {
    Q_OBJECT
public:
    frmLocations(EditorHost& host, QWidget* parent);

    static constexpr int Exits = 10; // exits shown and written; exits 11 and 12 are kept as they are

    // An exit text split as the editor shows it: the direction word, trimmed, before the
    // first blank, and everything after that blank unchanged. A text without a blank gives
    // two empty parts.
    struct Exit {
        QString word;
        QString destination;
    };
    static Exit splitExit(const QString& stored);
    // The exit text stored for a direction word and a destination.
    static QString joinExit(const QString& word, const QString& destination);

    // The direction word of exit n is cmbMove(n-1); its destination is txtField(n+1).
    QComboBox* cmbMove[Exits];
    QListWidget* lstObjects;

    bool ValidateFields();

protected:
    void fillFields(StepRunner& steps) override;
    void editing() override;
    void creating() override;
    bool checkFields() override { return ValidateFields(); }
    bool changesToSave() const override;
    void writeNumber() override;
    void writeColumns() override;

private:
    void FillLocations(const ConnectionPtr& cn);
    void FillObjects(const ConnectionPtr& cn);
    // Shows the check's message with the focus on `focus` (none: left where it is).
    bool refuse(const QString& message, QWidget* focus);
};
