#include "IDE/Tools/frmDecompile.h"

#include "Common/Format/FileReplacing.h"
#include "Common/Globals.h"
#include "Common/Registry.h"
#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "IDE/ToolWindows.h"
#include "Platform/Database/QtVbError.h"
#include "Platform/Prompts.h"
#include "Platform/Widgets/HelpWindow.h"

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
#include <QRandomGenerator>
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

// True when both paths name one file, also through links; one name is one file even before
// it is made.
bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath() || FileReplacing::sameFile(a, b);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void removeFile(const QString& path)
{
    QFile file(path);
    if (file.remove())
        return;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        throw VbError(VbError::FileNotFound, QStringLiteral("File not found: %1").arg(native(path)));
    throw VbError(VbError::PathFileAccessError,
                  QStringLiteral("Path/File access error: the output file %1 could not be removed (%2)")
                      .arg(native(path), file.errorString()));
}

// The file that gets the listing: the output file itself, or the file it links to, so that a
// link stays a link.
QString listingTarget(const QString& output)
{
    const QFileInfo info(output);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// A new, empty file beside `target` for the tool to write into, made as any new file there
// is made. Empty when none can be made; `why` then says what stands in the way.
QString makeSpareFile(const QString& target, const QString& named, QString& why)
{
    const QFileInfo info(target);
    if (info.isDir()) {
        why = QStringLiteral("The output file is a folder:\n%1").arg(native(named));
        return {};
    }
    if (info.exists() && !info.isWritable()) {
        why = QStringLiteral("The output file cannot be written:\n%1").arg(native(named));
        return {};
    }
    const QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        why = QStringLiteral("The folder of the output file does not exist:\n%1").arg(native(folder.path()));
        return {};
    }
    QString reason;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = folder.filePath(QStringLiteral(".%1.%2.part")
                                                 .arg(info.fileName())
                                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile spare(name);
        if (spare.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        reason = spare.errorString();
        const QFileInfo taken(name);
        if (!taken.exists() && !taken.isSymLink())
            break;
    }
    why = QStringLiteral("The output file cannot be written in its folder:\n%1\n(%2)").arg(native(folder.path()), reason);
    return {};
}

// Puts the finished listing in the target's place in one step, so that the output file is
// always either the old one or the whole new listing; an old file's permissions stay.
void putInPlace(const QString& spare, const QString& target, const QString& named)
{
    if (const FileReplacing::Report placed = FileReplacing::putInPlace(spare, target); !placed.ok())
        throw VbError(VbError::PathFileAccessError,
                      QStringLiteral("Path/File access error: the listing could not be written to %1 (%2)")
                          .arg(native(named), placed.cause));
}

// Why a run that has ended did not end well; empty when it did.
QString toolProblem(int exitCode, QProcess::ExitStatus status, const QString& spare)
{
    if (status == QProcess::CrashExit)
        return QStringLiteral("DESCRIVO stopped abnormally.");
    if (exitCode != 0)
        return QStringLiteral("DESCRIVO ended with exit code %1.").arg(exitCode);
    if (QFileInfo(spare).size() == 0)
        return QStringLiteral("DESCRIVO wrote nothing.");
    return {};
}

// How much of the tool's error output is kept and shown: enough for its last lines, however
// much it writes.
constexpr qsizetype kErrorTailBytes = 4096;
constexpr qsizetype kErrorTailLines = 10;
constexpr qsizetype kErrorLineChars = 72; // a line the box need not wrap

void keepTail(QByteArray& tail, bool& cut, QByteArrayView more)
{
    if (more.size() >= kErrorTailBytes) {
        cut = cut || !tail.isEmpty() || more.size() > kErrorTailBytes;
        tail = more.last(kErrorTailBytes).toByteArray();
        return;
    }
    tail += more;
    if (tail.size() > kErrorTailBytes) {
        tail.remove(0, tail.size() - kErrorTailBytes);
        cut = true;
    }
}

// The last lines of the kept error output as plain lines of a readable length. A first line
// "…" says that earlier lines were left out; a line that began before the kept part shows
// its end behind "…".
QString errorTailText(const QByteArray& tail, bool cut)
{
    QByteArrayView kept(tail);
    bool partialFirst = cut;
    bool omitted = false;
    if (cut) {
        // The kept part starts inside a line; it goes unless it is the only line there is.
        const qsizetype end = kept.indexOf('\n');
        if (end >= 0 && !kept.sliced(end + 1).trimmed().isEmpty()) {
            kept = kept.sliced(end + 1);
            partialFirst = false;
            omitted = true;
        }
    }
    const QChar more(0x2026);
    QStringList lines;
    for (QString line : QString::fromLocal8Bit(kept).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A line the tool rewrote in place shows as it was last written.
        line = line.mid(line.lastIndexOf(u'\r') + 1);
        for (QChar& c : line)
            if (c.category() == QChar::Other_Control)
                c = u' ';
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (partialFirst && lines.isEmpty())
            line = more + line.right(kErrorLineChars - 1);
        else if (line.size() > kErrorLineChars)
            line = line.left(kErrorLineChars - 1) + more;
        lines << line;
    }
    if (lines.size() > kErrorTailLines) {
        lines = lines.mid(lines.size() - kErrorTailLines);
        omitted = true;
    }
    if (lines.isEmpty())
        return {};
    if (omitted)
        lines.prepend(QString(more));
    return lines.join(u'\n');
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
    HelpWindow::bindPage(*this, QStringLiteral("tools/listings.html"));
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
    // The listing takes the output file's place: it must not be the snapshot or the tool.
    if (sameFile(output, source) || sameFile(output, program)) {
        Prompts::msgBox(QStringLiteral("The output file cannot be the .SNA file or DESCRIVO itself."),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, windowTitle());
        txtOutput->setFocus();
        emit runEnded();
        return;
    }
    const QString named = QFileInfo(output).absoluteFilePath();
    // The name may have been typed rather than chosen, so the question comes here.
    if (!FileReplacing::mayWriteOver(named, m_host.openAdventureFile(), windowTitle())) {
        txtOutput->setFocus();
        emit runEnded();
        return;
    }
    const QString target = listingTarget(named);
    QString why;
    const QString spare = makeSpareFile(target, named, why);
    if (spare.isEmpty()) {
        Prompts::msgBox(why + QStringLiteral("\n\nPlease choose another output file."), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Exclamation, windowTitle());
        txtOutput->setFocus();
        emit runEnded();
        return;
    }
    m_run = {program, toolArguments(), named, target, spare};
    startTool();
}

void frmDecompile::startTool()
{
    m_tool = new QProcess(this);
    m_errorTail.clear();
    m_errorCut = false;
    // The tool asks nothing. What it prints on its standard output is the listing, which goes
    // to the spare file; its complaints are kept for the failure box.
    m_tool->setStandardInputFile(QProcess::nullDevice());
    m_tool->setStandardOutputFile(m_run.spare, QIODevice::Truncate);
    m_tool->setReadChannel(QProcess::StandardError);
    connect(m_tool, &QProcess::readyReadStandardError, this, &frmDecompile::readToolErrors);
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
    dropSpare();
    endRun();
}

void frmDecompile::readToolErrors()
{
    if (!m_tool)
        return;
    // In pieces, so that no more than the tail and one piece are held at once.
    while (m_tool->bytesAvailable() > 0) {
        const QByteArray piece = m_tool->read(kErrorTailBytes);
        if (piece.isEmpty())
            break;
        keepTail(m_errorTail, m_errorCut, piece);
    }
}

void frmDecompile::dropSpare()
{
    if (!m_run.spare.isEmpty())
        QFile::remove(std::exchange(m_run.spare, QString()));
}

void frmDecompile::reportFailure(const QString& problem)
{
    QString text = problem;
    const QString complaint = errorTailText(m_errorTail, m_errorCut);
    if (!complaint.isEmpty())
        text += QStringLiteral("\n\nDESCRIVO reported:\n") + complaint;
    const QFileInfo output(m_run.output);
    text += output.exists() || output.isSymLink()
                ? QStringLiteral("\n\nNothing was imported, and the output file was left as it is:\n")
                : QStringLiteral("\n\nNothing was imported, and the output file was not written:\n");
    text += native(m_run.output);
    Prompts::msgBox(text, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, windowTitle());
}

void frmDecompile::toolFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_tool || sender() != m_tool)
        return;
    readToolErrors();
    std::exchange(m_tool, nullptr)->deleteLater();
    Prompts::OwnerScope scope(this);
    const QString problem = toolProblem(exitCode, status, m_run.spare);
    if (!problem.isEmpty()) {
        dropSpare();
        reportFailure(problem);
        endRun();
        return;
    }
    // A listing that cannot be put in place is not imported, whether the box was left through
    // Abort or Ignore.
    StepRunner steps(QStringLiteral("cmdOK_Click"));
    if (steps.attempt([&] { putInPlace(m_run.spare, m_run.target, m_run.output); }) != StepRunner::Outcome::Done) {
        dropSpare();
        endRun();
        return;
    }
    m_run.spare.clear();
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
    const QString spare = std::exchange(m_run.spare, QString());
    const QString target = m_run.target;
    // A started tool lives on without the dialog: its object must not go with the dialog,
    // whose end would kill it, and goes by itself once the tool has ended. Its listing still
    // takes the output file's place when it ends well; nothing is imported or asked.
    tool->disconnect(this);
    tool->setParent(nullptr);
    if (tool->state() == QProcess::NotRunning) {
        QFile::remove(spare);
        tool->deleteLater();
        return;
    }
    // No one reads its complaints any more; they are let go as they come.
    connect(tool, &QProcess::readyReadStandardError, tool, [tool] { tool->readAllStandardError(); });
    connect(tool, &QProcess::finished, tool, [tool, spare, target](int exitCode, QProcess::ExitStatus status) {
        if (toolProblem(exitCode, status, spare).isEmpty())
            StepRunner::quietly("the dialog is gone, so no one is left to tell; the output file stays as it was",
                                [&] { putInPlace(spare, target, target); });
        QFile::remove(spare);
        tool->deleteLater();
    });
    connect(tool, &QProcess::errorOccurred, tool, [tool, spare](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        QFile::remove(spare);
        tool->deleteLater();
    });
}
