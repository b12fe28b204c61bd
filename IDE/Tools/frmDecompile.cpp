#include "IDE/Tools/frmDecompile.h"

#include "Common/Globals.h"
#include "Common/Registry.h"
#include "Common/StepRunner.h"
#include "Common/Text.h"
#include "IDE/ToolWindows.h"
#include "Platform/Database/VbError.h"
#include "Platform/Prompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <utility>

namespace {

constexpr int kTwips = 15;

QRect twips(int left, int top, int width, int height)
{
    return {left / kTwips, top / kTwips, width / kTwips, height / kTwips};
}

// A check box with its box right of its caption; a caption too long for one line wraps
// inside the box's place, and a click anywhere on it ticks.
class RightBoxCheckBox final : public QCheckBox {
public:
    RightBoxCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        QStyleOptionButton box = opt;
        box.rect = indicatorRect(opt);
        p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
        const QRect textArea(0, 0, qMax(0, box.rect.left() - spacing(opt)), height());
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        p.drawItemText(textArea, flags, opt.palette, isEnabled(), text(), QPalette::WindowText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = fontMetrics().boundingRect(textArea, flags, text()).adjusted(-1, 0, 1, 0) & rect();
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    int spacing(const QStyleOption& opt) const { return style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this); }

    QRect indicatorRect(const QStyleOption& opt) const
    {
        const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
        const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
        return {width() - w - 1, (height() - h) / 2, w, h};
    }
};

QPushButton* folderButton(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setIcon(b->style()->standardIcon(QStyle::SP_DirOpenIcon));
    b->setIconSize(QSize(16, 16));
    b->setAutoDefault(false);
    return b;
}

QLabel* rightLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The program the tool path names. A bare name is looked up on the search path, as a
// program started by name is; anything else must be a program file.
QString toolProgram(const QString& path)
{
    if (path.isEmpty())
        throw VbError(VbError::InvalidProcedureCall,
                      QStringLiteral("Invalid procedure call or argument: no path to DESCRIVO was given"));
    if (!path.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(path);
        if (found.isEmpty())
            throw VbError(VbError::FileNotFound, QStringLiteral("File not found: %1").arg(path));
        return found;
    }
    const QFileInfo info(path);
    if (!info.exists())
        throw VbError(VbError::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!info.isFile() || !info.isExecutable())
        throw VbError(VbError::InvalidProcedureCall,
                      QStringLiteral("Invalid procedure call or argument: %1 is not a program").arg(path));
    return info.absoluteFilePath();
}

// True when both paths name one file, also through links.
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.absoluteFilePath() == second.absoluteFilePath())
        return true;
    const QString canonical = first.canonicalFilePath();
    return !canonical.isEmpty() && canonical == second.canonicalFilePath();
}

void removeFile(const QString& path)
{
    if (QFile::remove(path))
        return;
    if (!QFileInfo::exists(path))
        throw VbError(VbError::FileNotFound, QStringLiteral("File not found"));
    throw VbError(VbError::PathFileAccessError, QStringLiteral("Path/File access error"));
}

// The chosen file, or the box's text unchanged when the dialog was cancelled. The dialog
// starts at the box's path when it holds one, else at the preset.
void browse(QLineEdit* box, Prompts::FileDialog::Mode mode, const QString& preset, const QString& filter)
{
    const QString current = trimBlanks(box->text());
    const auto chosen = Prompts::host().file({mode, QString(), filter, current.isEmpty() ? preset : current});
    if (chosen && !chosen->isEmpty())
        box->setText(QDir::toNativeSeparators(*chosen));
}

} // namespace

frmDecompile::frmDecompile(DecompileHost& host, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_host(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Decompile Spectrum Scrivo Game"));
    setFixedSize(6150 / kTwips, 4065 / kTwips);
    // The places are made for a small dialog font.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);

    fr3Options = new QGroupBox(this);
    fr3Options->setGeometry(twips(120, 0, 5895, 3495));
    lblSrc = rightLabel(QStringLiteral("Path to .SNA File:"), fr3Options);
    lblSrc->setGeometry(twips(240, 360, 1575, 255));
    txtSource = new QLineEdit(fr3Options);
    txtSource->setGeometry(twips(1920, 360, 2775, 285));
    cmdBrowse1 = folderButton(fr3Options);
    cmdBrowse1->setGeometry(twips(4800, 360, 375, 285));
    Label2 = rightLabel(QStringLiteral("Output Filename:"), fr3Options);
    Label2->setGeometry(twips(240, 720, 1575, 255));
    txtOutput = new QLineEdit(fr3Options);
    txtOutput->setGeometry(twips(1920, 720, 2775, 285));
    cmdBrowse2 = folderButton(fr3Options);
    cmdBrowse2->setGeometry(twips(4800, 720, 375, 285));
    lblDescrivo = rightLabel(QStringLiteral("Path to DESCRIVO.EXE:"), fr3Options);
    lblDescrivo->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblDescrivo->setWordWrap(true);
    lblDescrivo->setGeometry(twips(240, 1080, 1575, 495));
    txtPath = new QLineEdit(fr3Options);
    txtPath->setGeometry(twips(1920, 1200, 2775, 285));
    cmdBrowse3 = folderButton(this);
    cmdBrowse3->setGeometry(twips(4920, 1200, 375, 285));
    // These two reach 240 further left than placed, so that "Output ZXML" keeps to the one
    // line its height allows in this font; their boxes stay where they stand.
    chkZXML = new RightBoxCheckBox(QStringLiteral("Output ZXML"), fr3Options);
    chkZXML->setGeometry(twips(760 - 240, 1680, 1335 + 240, 255));
    chkOlder = new RightBoxCheckBox(QStringLiteral("Older Scrivo Games"), fr3Options);
    chkOlder->setGeometry(twips(760 - 240, 2040, 1335 + 240, 375));
    chkImport = new RightBoxCheckBox(QStringLiteral("Automatically Import Results into Taleweave"), fr3Options);
    chkImport->setGeometry(twips(2760, 1680, 2415, 375));
    chkRemove = new RightBoxCheckBox(QStringLiteral("Remove Output File After Import into Taleweave"), fr3Options);
    chkRemove->setGeometry(twips(2760, 2160, 2415, 375));
    Label4 = new QLabel(QStringLiteral("TIP: Outputting ZXML increases the chances of the text being more readable "
                                       "once imorted into Taleweave."),
                        fr3Options);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette tip = Label4->palette();
    tip.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label4->setPalette(tip);
    Label4->setGeometry(twips(600, 3000, 5055, 375));
    cmdOK = new QPushButton(QStringLiteral("&Decompile"), this);
    cmdOK->setGeometry(twips(1560, 3600, 1095, 375));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setGeometry(twips(2880, 3600, 1095, 375));
    for (QPushButton* b : {cmdOK, cmdClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    const QList<QWidget*> order = {txtSource, txtOutput, txtPath,    chkZXML,    chkOlder,  cmdOK,
                                   cmdClose,  cmdBrowse1, cmdBrowse2, cmdBrowse3, chkImport, chkRemove};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(chkOlder, &QCheckBox::toggled, this, &frmDecompile::chkOlder_Click);
    connect(chkZXML, &QCheckBox::toggled, this, &frmDecompile::chkZXML_Click);
    connect(cmdBrowse1, &QPushButton::clicked, this, &frmDecompile::cmdBrowse1_Click);
    connect(cmdBrowse2, &QPushButton::clicked, this, &frmDecompile::cmdBrowse2_Click);
    connect(cmdBrowse3, &QPushButton::clicked, this, &frmDecompile::cmdBrowse3_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDecompile::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmDecompile::cmdClose_Click);

    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    Form_Load();
    txtSource->setFocus();
}

frmDecompile::~frmDecompile()
{
    releaseTool();
}

void frmDecompile::Form_Load()
{
    StepRunner steps(QStringLiteral("Form_Load"));
    if (!steps.run([&] { LoadDecompileOptions(); }))
        return;
    if (!steps.run([&] {
            OlderSwitch.clear();
            ZxmlSwitch.clear();
        }))
        return;
    steps.run([&] {
        if (trimBlanks(txtPath->text()).isEmpty())
            txtPath->setText(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()
                                                      + QStringLiteral("/descrivo/descrivo.exe")));
        // A long path shows from its start.
        txtPath->setCursorPosition(0);
    });
}

void frmDecompile::LoadDecompileOptions()
{
    StepRunner::once(QStringLiteral("LoadDecompileOptions"), [&] {
        const QString stored = trimBlanks(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("DescrivoPath")).toString());
        if (!stored.isEmpty())
            txtPath->setText(stored);
    });
}

void frmDecompile::SaveDecompileOptions()
{
    StepRunner::once(QStringLiteral("SaveDecompileOptions"), [&] {
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("DescrivoPath"), trimBlanks(txtPath->text()));
    });
}

void frmDecompile::chkOlder_Click()
{
    OlderSwitch = chkOlder->isChecked() ? QStringLiteral("-L") : QString();
}

void frmDecompile::chkZXML_Click()
{
    ZxmlSwitch = chkZXML->isChecked() ? QStringLiteral("-TZ") : QString();
}

void frmDecompile::cmdBrowse1_Click()
{
    Prompts::OwnerScope scope(this);
    StepRunner::once(QStringLiteral("cmdBrowse1_Click"), [&] {
        browse(txtSource, Prompts::FileDialog::Open, QStringLiteral("*.SNA"),
               QStringLiteral("Spectrum Snapshot Files (*.SNA)"));
    });
}

void frmDecompile::cmdBrowse2_Click()
{
    Prompts::OwnerScope scope(this);
    StepRunner::once(QStringLiteral("cmdBrowse2_Click"), [&] {
        browse(txtOutput, Prompts::FileDialog::Save, QStringLiteral("descrivoed.txt"),
               QStringLiteral("Descrivo 0.6 Output Files(*.txt)"));
    });
}

void frmDecompile::cmdBrowse3_Click()
{
    Prompts::OwnerScope scope(this);
    StepRunner::once(QStringLiteral("cmdBrowse3_Click"), [&] {
        // A tool built for this system carries no ".exe", so any file may be chosen too.
        browse(txtPath, Prompts::FileDialog::Open, QStringLiteral("descrivo.exe"),
               QStringLiteral("Descrivo Executable File(*.exe);;All files (*)"));
    });
}

QStringList frmDecompile::toolArguments() const
{
    // "./" keeps a snapshot named "-..." the same file while the tool cannot take it for a switch.
    QString snapshot = trimBlanks(txtSource->text());
    if (snapshot.startsWith(u'-'))
        snapshot.prepend(QStringLiteral("./"));
    QStringList arguments{snapshot};
    if (!OlderSwitch.isEmpty())
        arguments << OlderSwitch;
    if (!ZxmlSwitch.isEmpty())
        arguments << ZxmlSwitch;
    return arguments;
}

void frmDecompile::cmdOK_Click()
{
    if (m_tool)
        return;
    Prompts::OwnerScope scope(this);
    const QString source = trimBlanks(txtSource->text());
    if (source.isEmpty()) {
        Prompts::msgBox(QStringLiteral("Please give the path of the .SNA file to decompile."), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Exclamation, windowTitle());
        txtSource->setFocus();
        return;
    }
    const QString output = trimBlanks(txtOutput->text());
    if (output.isEmpty()) {
        Prompts::msgBox(QStringLiteral("Please give the name of the output file."), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Exclamation, windowTitle());
        txtOutput->setFocus();
        return;
    }
    StepRunner steps(QStringLiteral("cmdOK_Click"));
    QString program;
    if (steps.attempt([&] { program = toolProgram(trimBlanks(txtPath->text())); }) != StepRunner::Outcome::Done) {
        emit runEnded();
        return;
    }
    // The output file is emptied when the tool starts: it must not be the snapshot or the tool.
    if (sameFile(output, source) || sameFile(output, program)) {
        Prompts::msgBox(QStringLiteral("The output file cannot be the .SNA file or DESCRIVO itself."),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, windowTitle());
        txtOutput->setFocus();
        emit runEnded();
        return;
    }
    m_run = {program, toolArguments(), QFileInfo(output).absoluteFilePath()};
    startTool();
}

void frmDecompile::startTool()
{
    m_tool = new QProcess(this);
    // The tool asks nothing and its complaints go where the program's own go; only what it
    // prints on its standard output is the listing.
    m_tool->setStandardInputFile(QProcess::nullDevice());
    m_tool->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_tool->setStandardOutputFile(m_run.output, QIODevice::Truncate);
    connect(m_tool, &QProcess::finished, this, &frmDecompile::toolFinished);
    // Queued: a start can fail inside start() itself, and the error box must not open there.
    connect(m_tool, &QProcess::errorOccurred, this, &frmDecompile::toolError, Qt::QueuedConnection);
    cmdOK->setEnabled(false);
    m_tool->start(m_run.program, m_run.arguments);
}

void frmDecompile::toolError(QProcess::ProcessError error)
{
    // A crash ends through finished; only a start that failed ends here.
    if (error != QProcess::FailedToStart || !m_tool || sender() != m_tool || m_tool->state() != QProcess::NotRunning)
        return;
    const QString why = m_tool->errorString();
    std::exchange(m_tool, nullptr)->deleteLater();
    Prompts::OwnerScope scope(this);
    const short answer = ShowError(VbError::InvalidProcedureCall,
                                   QStringLiteral("Invalid procedure call or argument: %1 could not be started (%2)")
                                       .arg(m_run.program, why),
                                   QStringLiteral("cmdOK_Click"));
    if (answer == Prompts::Retry) {
        startTool();
        return;
    }
    endRun();
}

void frmDecompile::toolFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_tool || sender() != m_tool)
        return;
    std::exchange(m_tool, nullptr)->deleteLater();
    Prompts::OwnerScope scope(this);
    const QFileInfo written(m_run.output);
    QString problem;
    if (status == QProcess::CrashExit)
        problem = QStringLiteral("DESCRIVO stopped abnormally.");
    else if (exitCode != 0)
        problem = QStringLiteral("DESCRIVO ended with exit code %1.").arg(exitCode);
    else if (!written.isFile() || written.size() == 0)
        problem = QStringLiteral("DESCRIVO wrote nothing.");
    if (!problem.isEmpty()) {
        Prompts::msgBox(problem + QStringLiteral("\n\nNothing was imported, and the output file was left as it is:\n")
                            + QDir::toNativeSeparators(m_run.output),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, windowTitle());
        endRun();
        return;
    }
    handOver();
}

void frmDecompile::handOver()
{
    // The import runs the main window's own dialogs; this dialog may be closed meanwhile.
    QPointer<frmDecompile> self(this);
    DecompileHost& host = m_host;
    if (chkImport->isChecked()) {
        host.mnuImport_Click();
        host.enableAdventureCommands();
        if (!self)
            return;
    }
    if (chkRemove->isChecked()) {
        StepRunner steps(QStringLiteral("cmdOK_Click"));
        const StepRunner::Outcome removed = steps.attempt([&] { removeFile(m_run.output); });
        if (!self)
            return;
        if (removed == StepRunner::Outcome::Aborted) {
            endRun();
            return;
        }
    }
    close();
    endRun();
}

void frmDecompile::endRun()
{
    cmdOK->setEnabled(true);
    emit runEnded();
}

void frmDecompile::cmdClose_Click()
{
    SaveDecompileOptions();
    close();
}

void frmDecompile::closeEvent(QCloseEvent* event)
{
    releaseTool();
    event->accept();
}

void frmDecompile::releaseTool()
{
    QProcess* tool = std::exchange(m_tool, nullptr);
    if (!tool)
        return;
    // A started tool lives on without the dialog: its object must not go with the dialog,
    // whose end would kill it, and goes by itself once the tool has ended.
    tool->disconnect(this);
    tool->setParent(nullptr);
    if (tool->state() == QProcess::NotRunning) {
        tool->deleteLater();
        return;
    }
    connect(tool, &QProcess::finished, tool, &QObject::deleteLater);
    connect(tool, &QProcess::errorOccurred, tool, [tool](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            tool->deleteLater();
    });
}
