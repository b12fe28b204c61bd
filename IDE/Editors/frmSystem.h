#pragma once
// The adventure settings editor: the settings row of Sys with the adventure's name and
// author, where the player starts, how much can be carried, the story window's font and
// colours, the password the main window asks for, and the language its texts are spelt in.

#include "IDE/Editors/EditorFrame.h"

class QComboBox;
class QLabel;

class frmSystem : public EditorFrame {
    Q_OBJECT
public:
    frmSystem(EditorHost& host, QWidget* parent);

    void EditRecord(ConnectionPtr& cn, Recordset& rs) override;
    void NewRecord(ConnectionPtr& cn, Recordset& rs) override;

    void LoadFonts();
    // The installed dictionaries' languages, for the spelling language's list.
    void LoadLanguages();
    void txtField_Click(int Index);

    QComboBox* cmbFont;
    // The adventure's spelling language: an installed dictionary's or any typed name.
    QComboBox* cmbLanguage;
    // Says when the language typed has no dictionary installed, and which package brings it.
    QLabel* lblDictionary;

    // The colour values that the swatches (boxes 5 and 6) stand for.
    qint32 colourValue(int Index) const;

protected:
    void fillFields(StepRunner& steps) override;
    void creating() override;
    bool checkFields() override;
    void writeColumns() override;
    bool afterStore(StepRunner& steps) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSwatch(int Index, qint32 value);
    bool checkNumber(int Index, const QString& name, bool aboveZero);
    // Shows the adventure's spelling language, as the file has it.
    void showLanguage();
    QString typedLanguage() const;
    void showDictionary();

    qint32 m_colour[2];
    // The language as it was read: only another one is written, so that a file whose author
    // never chose one keeps having none set.
    QString m_language;
};
