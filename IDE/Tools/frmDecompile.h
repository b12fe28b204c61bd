#pragma once
// The listing-tool dialog: runs the outside listing tool on a Spectrum snapshot and writes
// what the tool prints into the output file. Only once the tool has ended well does it hand
// over to the main window's import and delete the output, as the author asked. The tool's
// path is remembered when the dialog is left through "&Close".

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

class DecompileHost;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmDecompile final : public QWidget {
    Q_OBJECT
public:
    explicit frmDecompile(DecompileHost& host, QWidget* parent = nullptr);
    ~frmDecompile() override;

    // The tool's arguments for the boxes as they stand: the snapshot as one argument (never
    // readable as a switch), then the switches that are set.
    QStringList toolArguments() const;
    // The tool started by this dialog while it runs; nullptr when none does.
    QProcess* tool() const { return m_tool; }

    void Form_Load();
    void chkOlder_Click();
    void chkZXML_Click();
    void cmdBrowse1_Click();
    void cmdBrowse2_Click();
    void cmdBrowse3_Click();
    void cmdOK_Click();
    void cmdClose_Click();

    QString OlderSwitch;
    QString ZxmlSwitch;

    QGroupBox* fr3Options = nullptr;
    QLabel* lblSrc = nullptr;
    QLineEdit* txtSource = nullptr;
    QPushButton* cmdBrowse1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtOutput = nullptr;
    QPushButton* cmdBrowse2 = nullptr;
    QLabel* lblDescrivo = nullptr;
    QLineEdit* txtPath = nullptr;
    QPushButton* cmdBrowse3 = nullptr;
    QCheckBox* chkZXML = nullptr;
    QCheckBox* chkOlder = nullptr;
    QCheckBox* chkImport = nullptr;
    QCheckBox* chkRemove = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

signals:
    // A run of the tool has been dealt with: it ended and was reported or handed on, or it
    // could not be started.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What one "&Decompile" started: kept so that a retry starts the same, and the end is
    // judged by the file that was really written.
    struct Run {
        QString program;
        QStringList arguments;
        QString output; // absolute
    };

    void LoadDecompileOptions();
    void SaveDecompileOptions();
    void startTool();
    void toolError(QProcess::ProcessError error);
    void toolFinished(int exitCode, QProcess::ExitStatus status);
    // The tool ended well: the import and the deletion the author asked for, then the close.
    void handOver();
    void endRun();
    // Lets a running tool live on without this dialog, and forgets it.
    void releaseTool();

    DecompileHost& m_host;
    QProcess* m_tool = nullptr;
    Run m_run;
};
