#pragma once
// The listing-tool dialog: runs the outside listing tool on a Spectrum snapshot and writes
// what the tool prints into a spare file beside the output file, which takes the output
// file's place only once the tool has ended well; a failed run leaves the output file as it
// was and shows the last lines of the tool's error output. After a good end it hands over to
// the main window's import and deletes the output, as the author asked. The tool's path is
// remembered when the dialog is left through "&Close".

#include <QByteArray>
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
        QString output; // absolute, as named
        QString target; // the file that gets the listing: the output file, or what it links to
        QString spare;  // the tool writes here; empty once the listing is in place or dropped
    };

    void LoadDecompileOptions();
    void SaveDecompileOptions();
    void startTool();
    void toolError(QProcess::ProcessError error);
    void toolFinished(int exitCode, QProcess::ExitStatus status);
    void readToolErrors();
    // The failure box: what went wrong, the tool's last complaints, and what was kept.
    void reportFailure(const QString& problem);
    // Drops the spare file of the run, if any is left.
    void dropSpare();
    // The tool ended well: the import and the deletion the author asked for, then the close.
    void handOver();
    void endRun();
    // Lets a running tool live on without this dialog, and forgets it.
    void releaseTool();

    DecompileHost& m_host;
    QProcess* m_tool = nullptr;
    Run m_run;
    // The end of the tool's error output, bounded however much it writes.
    QByteArray m_errorTail;
    bool m_errorCut = false;
};
