#pragma once
// The frame that every record editor window shares: how it is opened on a row or for a new
// one, how its text boxes mark themselves changed, and how OK, Cancel, Esc and the close box
// save, close and report to the main window. Each editor adds only its fields, its checks and
// the columns it writes.

#include "IDE/EditorHost.h"
#include "IDE/RecordEditor.h"
#include "Platform/Database/Recordset.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class StepRunner;

class EditorFrame : public QDialog, public RecordEditor {
    Q_OBJECT
public:
    // What one editor is, as the frame needs to know it.
    struct Traits {
        int kind = 0;              // CatalogIndex, reported to OnRecordUpdate
        QString caption;           // the window's design caption and the banner's text
        QString banner;
        QString editCaption;       // followed by the identifying column while editing
        QString newCaption;        // empty: the editor makes no new rows
        QString idColumn;          // the column the edit caption names
        bool nullIsError = false;  // a column without a value goes to the error box while filling
        int dirtyEntries = 3;      // entries of bDirty
        QSize twips;               // the window's size
        bool sizable = false;
        bool enterPressesOk = true; // OK is the default button, also in a multi-line box
        // The number column of box 0 that no two records share (0 to 255): a new record's
        // window proposes the next free number, and a taken one is refused before the save.
        QString uniqueNumber;
        // The editor's section of the manual, which F1 opens ("editors.html#events").
        QString helpPage;
    };

    EditorFrame(Traits traits, EditorHost& host, QWidget* parent);
    ~EditorFrame() override;

    QWidget* window() override { return this; }
    void EditRecord(ConnectionPtr& cn, Recordset& rs) override;
    void NewRecord(ConnectionPtr& cn, Recordset& rs) override;
    // The connection handed to EditRecord or NewRecord: the one the editor reads and writes.
    const ConnectionPtr& connection() const { return m_cn; }

    void cmdOK_Click();
    // What the history names the OK's change by ("Edit Location 3", "New Location 4").
    QString changeLabel() const;
    // The record as the author knows it ("Location 3", "Word \"get\"", "the new Object 5"),
    // as the question before its changes are lost names it.
    QString recordName() const;

    // Changes are what the window's fields hold now against what they held when it opened
    // (or last saved): typing that was taken back again is none.
    bool hasChanges() const override;
    bool mayClose(const QString& title) override;
    void discardAndClose() override;
    // Marks a control whose value is no part of the record (a list to pick from), so that
    // choosing in it is no change to lose.
    static void notPartOfRecord(QWidget* control);
    // "Used By...": what refers to the record open (shown while one is open, for messages,
    // locations, objects and vocabulary words).
    void cmdUsedBy_Click();
    void cmdCancel_Click();
    void Form_Unload();
    void txtField_Change(int Index);

    const Traits& traits() const { return m_traits; }

    // Controls.
    QLabel* lblName;
    QLabel* Image1;
    QList<QLabel*> lblField;  // by the index of their box; nullptr where none
    QList<QWidget*> txtField; // QLineEdit or QPlainTextEdit, by index; nullptr where none
    QFrame* Line1[2];
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdUsedBy = nullptr;
    // F1: the editor's section of the manual; an editor may give it a use of its own.
    QShortcut* helpKey = nullptr;

    // State.
    Recordset rsRecord;
    std::optional<qint64> vBookmark; // none after NewRecord
    bool bNewRecord = false;
    short iResponse = 0;
    QList<bool> bDirty;

    // The text of box `index` as the column stores it (line breaks as CR LF).
    QString fieldText(int index) const;
    // A multi-line box's text as a column stores it, and back. Every character stays as typed;
    // only the box's own breaks (Enter's and Shift+Enter's) become CR LF.
    static QString memoText(const QPlainTextEdit* memo);
    static void setMemoText(QPlainTextEdit* memo, const QString& text);
    static QString storedBreaks(QString text);
    void setFieldText(int index, const QString& text);

public slots:
    void reject() override;

protected:
    // A labelled text box, placed in twips; boxes are made in tab order. A null label makes
    // a box without one.
    QLineEdit* addLineField(int index, const QString& label, const QRect& twips);
    QPlainTextEdit* addMultiLineField(int index, const QString& label, const QRect& twips);
    // A label of the lblField array that stands for something other than box `index`.
    QLabel* addLabel(int index, const QString& label, const QRect& twips);
    // Underlines the box's misspelt words as they are typed, and offers the spelling's choices
    // on its context menu (IDE/Editors/SpellMarks.h). Every multi-line box has it.
    void markSpelling(QWidget* box);
    QRect toPixels(const QRect& twips) const;

    // Fills the boxes from rsRecord, one step per column (EditRecord's step 4).
    virtual void fillFields(StepRunner& steps) = 0;
    // Puts the column's value into the box; a value that is missing leaves it empty, or throws
    // for an editor that reports it.
    void fillField(int index, const QString& column);
    // After filling an existing row, and after preparing a new one.
    virtual void editing() {}
    virtual void creating() {}
    // The editor's checks: false after showing the message of the first that fails.
    virtual bool checkFields() = 0;
    // For a new row: writes the record's number column into the added row.
    virtual void writeNumber() {}
    // Writes the editor's columns into rsRecord.
    virtual void writeColumns() = 0;
    // False when OK has nothing to write: the window then closes without saving or reporting.
    virtual bool changesToSave() const { return true; }
    // After the row is stored, before the window reports and closes: the editor's own further
    // writes. False ends the save with the window open, on the stored row.
    virtual bool afterStore(StepRunner& steps)
    {
        (void)steps;
        return true;
    }
    // After the save was reported to the main window, just before the window unloads.
    virtual void saved() {}
    // The box that takes the focus when the window opens.
    virtual QWidget* firstField() const;

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addField(int index, const QString& label, QWidget* box, const QRect& twips);
    void showEditor();
    // OK's work without the close: checks, saves and reports; true when the window may go
    // (saved, or nothing to save), false when it stays with what was typed.
    bool saveAndReport();
    // What the author can change, control by control, to tell whether anything changed.
    QStringList controlState() const;
    // From now on the window holds no changes.
    void markUnchanged();
    // Asks under `title` whether to save the changes the window holds: true when it may go
    // (saved, or the author dropped them), false when it stays.
    bool settleChanges(const QString& title);
    // Closes without the question: after a save, or once the author answered it.
    void closeUnasked();
    // A write step of the save: as the save's runner runs it, but a file that another program
    // holds locked is said as opening says it, with Retry and Cancel. False when the save
    // ends with the window open.
    bool attemptWrite(StepRunner& steps, const std::function<void()>& step);
    // Stores the words added from the window's boxes, in the save's change: false when a
    // failure ends the save with the window open.
    bool storeWords(StepRunner& steps);
    // Before a save: false, after saying why, when the file or the row is no longer the one
    // the window read, so that the save would write over what another program wrote.
    bool stillAsRead(StepRunner& steps);
    // The number New proposes: the one after the highest taken, or the lowest free one when
    // that is past the range; none when every number is taken.
    std::optional<int> freeNumber() const;
    // Before a new record's save: false, after saying so, when its typed number is taken.
    bool numberFree();
    // The record's number as the history and the question name it; "" where none is known.
    QString recordNumber() const;
    // Writes and stores the row: false when the save ends with the window open.
    bool storeRow(StepRunner& steps);
    // After a save that stored a new row but failed later: the window edits that row from now
    // on, so that the next OK finishes the save instead of adding the row a second time.
    void keepStoredRow();
    // Closes a window that never came up, so that it does not stand for its kind unseen.
    void abandon();

    Traits m_traits;
    EditorHost& m_host;
    ConnectionPtr m_cn;
    QStringList m_unchanged;
    bool m_closeUnasked = false;
    // Words added to the adventure's words from the window's boxes: stored with its save.
    QStringList m_pendingWords;
    bool m_fileReplaced = false; // the save found the file replaced: the host offers to open it
};
