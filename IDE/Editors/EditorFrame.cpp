#include "IDE/Editors/EditorFrame.h"

#include "Common/StepRunner.h"
#include "IDE/Editors/SpellMarks.h"
#include "IDE/DesignFont.h"
#include "IDE/Icons.h"
#include "IDE/RecordKinds.h"
#include "Authoring/UsedBy.h"
#include "Platform/Prompts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int TwipsPerPixel = 15;

QFrame* ruleLine(QWidget* parent, QPalette::ColorRole role)
{
    auto* line = new QFrame(parent);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(role);
    return line;
}

} // namespace

EditorFrame::EditorFrame(Traits traits, EditorHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | (traits.sizable ? Qt::WindowFlags() : Qt::MSWindowsFixedSizeDialogHint)),
      m_traits(std::move(traits)), m_host(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_traits.caption);
    setWindowIcon(QIcon(Icons::kind(m_traits.kind)));
    setFont(designFont(8.25));
    const QSize size(m_traits.twips.width() / TwipsPerPixel, m_traits.twips.height() / TwipsPerPixel);
    if (m_traits.sizable)
        resize(size);
    else
        setFixedSize(size);
    bDirty = QList<bool>(m_traits.dirtyEntries, false);

    // The banner across the top, with the kind's icon at its left.
    const int w = m_traits.twips.width();
    const int h = m_traits.twips.height();
    lblName = new QLabel(m_traits.banner, this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setFont(designFont(18));
    lblName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblName->setAutoFillBackground(true);
    QPalette bp = lblName->palette();
    bp.setColor(QPalette::Window, palette().color(QPalette::Dark));
    bp.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    lblName->setPalette(bp);
    lblName->setContentsMargins(0, 0, 8, 0);
    lblName->setGeometry(toPixels({0, 0, w, 525}));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Icons::kind(m_traits.kind, 32));
    Image1->setGeometry(toPixels({180, 30, 480, 480}));

    // The etched rule above the buttons: shadow over highlight, 15 twips apart.
    Line1[0] = ruleLine(this, QPalette::Mid);
    Line1[1] = ruleLine(this, QPalette::Light);
    Line1[0]->setGeometry(toPixels({0, h - 600, w, 15}));
    Line1[1]->setGeometry(toPixels({0, h - 585, w, 15}));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(m_traits.enterPressesOk);
    cmdOK->setGeometry(toPixels({2760, h - 480, 1200, 360}));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(toPixels({4080, h - 480, 1200, 360}));
    if (!m_traits.enterPressesOk) {
        // A dialog makes its first auto-default button the default when it has none.
        cmdOK->setAutoDefault(false);
        cmdCancel->setAutoDefault(false);
    }
    // What refers to the record open, for the kinds that something can refer to.
    if (m_traits.kind >= 1 && m_traits.kind <= 9 && UsedBy::kindOfTable(recordKind(m_traits.kind).table)) {
        cmdUsedBy = new QPushButton(QStringLiteral("Used By\u2026"), this);
        cmdUsedBy->setObjectName(QStringLiteral("cmdUsedBy"));
        cmdUsedBy->setAutoDefault(false);
        cmdUsedBy->setGeometry(toPixels({120, h - 480, 1200, 360}));
        cmdUsedBy->hide();
        connect(cmdUsedBy, &QPushButton::clicked, this, &EditorFrame::cmdUsedBy_Click);
    }
    connect(cmdOK, &QPushButton::clicked, this, &EditorFrame::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &EditorFrame::cmdCancel_Click);

    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

EditorFrame::~EditorFrame() = default;

QRect EditorFrame::toPixels(const QRect& twips) const
{
    return {twips.x() / TwipsPerPixel, twips.y() / TwipsPerPixel, twips.width() / TwipsPerPixel,
            twips.height() / TwipsPerPixel};
}

void EditorFrame::addField(int index, const QString& label, QWidget* box, const QRect& twips)
{
    while (txtField.size() <= index) {
        txtField << nullptr;
        lblField << nullptr;
    }
    box->setObjectName(QStringLiteral("txtField(%1)").arg(index));
    box->setGeometry(toPixels(twips));
    txtField[index] = box;
    if (!label.isNull()) {
        // Labels stand right-aligned before their box, level with its first line.
        QLabel* l = addLabel(index, label, {60, twips.y(), twips.x() - 120, 345});
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(box);
    }
    // The boxes come before the buttons in the tab order.
    QWidget* previous = nullptr;
    for (int i = index - 1; i >= 0 && !previous; --i)
        previous = txtField.value(i);
    if (previous)
        setTabOrder(previous, box);
    setTabOrder(box, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

QLabel* EditorFrame::addLabel(int index, const QString& label, const QRect& twips)
{
    while (lblField.size() <= index) {
        txtField << nullptr;
        lblField << nullptr;
    }
    auto* l = new QLabel(label, this);
    l->setObjectName(QStringLiteral("lblField(%1)").arg(index));
    l->setGeometry(toPixels(twips));
    lblField[index] = l;
    return l;
}

QLineEdit* EditorFrame::addLineField(int index, const QString& label, const QRect& twips)
{
    auto* box = new QLineEdit(this);
    addField(index, label, box, twips);
    connect(box, &QLineEdit::textChanged, this, [this, index] { txtField_Change(index); });
    return box;
}

QPlainTextEdit* EditorFrame::addMultiLineField(int index, const QString& label, const QRect& twips)
{
    auto* box = new QPlainTextEdit(this);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    // Enter presses OK here too where OK is the default; Ctrl+Enter types the line break.
    if (m_traits.enterPressesOk)
        box->installEventFilter(this);
    addField(index, label, box, twips);
    connect(box, &QPlainTextEdit::textChanged, this, [this, index] { txtField_Change(index); });
    markSpelling(box);
    return box;
}

void EditorFrame::markSpelling(QWidget* box)
{
    // The box is marked against the adventure the editor was opened on.
    SpellMarks::attach(box, [this] { return m_cn; });
}

QString EditorFrame::fieldText(int index) const
{
    QWidget* box = txtField.value(index);
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memoText(memo);
    return {};
}

QString EditorFrame::storedBreaks(QString text)
{
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

QString EditorFrame::memoText(const QPlainTextEdit* memo)
{
    return storedBreaks(memo->document()->toRawText());
}

void EditorFrame::setMemoText(QPlainTextEdit* memo, const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(shown);
}

void EditorFrame::setFieldText(int index, const QString& text)
{
    QWidget* box = txtField.value(index);
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setText(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) {
        setMemoText(memo, text);
    }
}

void EditorFrame::fillField(int index, const QString& column)
{
    const QVariant v = rsRecord.value(column);
    if (v.isNull()) {
        if (m_traits.nullIsError)
            throw VbError::invalidUseOfNull();
        return;
    }
    setFieldText(index, v.toString());
}

QWidget* EditorFrame::firstField() const
{
    for (QWidget* box : txtField) {
        if (!box || !box->isEnabled())
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(box); line && line->isReadOnly())
            continue;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box); memo && memo->isReadOnly())
            continue;
        return box;
    }
    return cmdOK;
}

void EditorFrame::showEditor()
{
    show();
    raise();
    activateWindow();
    firstField()->setFocus();
}

void EditorFrame::abandon()
{
    close();
}

void EditorFrame::EditRecord(ConnectionPtr& cn, Recordset& rs)
{
    const Prompts::OwnerScope boxes(this);
    StepRunner steps(QStringLiteral("EditRecord"));
    m_cn = cn;
    steps.run([&] { rsRecord = rs.Clone(); });
    steps.run([&] {
        vBookmark = rs.Bookmark();
        rsRecord.setBookmark(*vBookmark);
    });
    fillFields(steps);
    steps.run([&] {
        const QVariant id = rsRecord.value(m_traits.idColumn);
        setWindowTitle(m_traits.editCaption + (id.isNull() ? QString() : id.toString()));
    });
    steps.run([&] { editing(); });
    if (cmdUsedBy)
        cmdUsedBy->setVisible(vBookmark.has_value());
    steps.run([&] { bDirty.fill(false); });
    if (!steps.run([&] { showEditor(); }) || steps.aborted()) {
        // Left before it was shown: it would stand for its kind unseen.
        abandon();
    }
}

void EditorFrame::NewRecord(ConnectionPtr& cn, Recordset& rs)
{
    if (m_traits.newCaption.isEmpty()) {
        // This editor makes no rows; a window asked for one is not kept.
        abandon();
        return;
    }
    m_cn = cn;
    // A new record starts from an empty window: a step that fails leaves its part as it was.
    StepRunner::quietly("without the rows, the save reports that", [&] { rsRecord = rs.Clone(); });
    bNewRecord = true;
    vBookmark.reset();
    StepRunner::quietly("only the caption goes without", [&] { setWindowTitle(m_traits.newCaption); });
    StepRunner::quietly("the lists it fills report their own failures", [&] { creating(); });
    bDirty.fill(false);
    StepRunner::quietly("show and focus throw nothing the author could mend", [&] { showEditor(); });
}

void EditorFrame::cmdUsedBy_Click()
{
    if (vBookmark)
        m_host.showUsedBy(recordKind(m_traits.kind).table, *vBookmark);
}

void EditorFrame::txtField_Change(int Index)
{
    StepRunner::once(QStringLiteral("txtField_Change"), [&] {
        if (Index < 0 || Index >= bDirty.size())
            throw VbError::subscriptOutOfRange();
        bDirty[Index] = true;
    });
}

QString EditorFrame::changeLabel() const
{
    // "Edit Location 3", "New Word 12": what the history names the save by. A new record's
    // number is the one typed; a counter's comes with the save, and the label goes without it.
    static const QStringList nouns = {{}, "Location", "Object", "Message", "Event", "Status", "System Message", "Word", "Settings"};
    static const QStringList numbers = {{}, "loc_id", "obj_id", "msg_id", "evt_id", "evt_id", "sys_id", "wrd_id", {}};
    const int kind = m_traits.kind;
    QString number;
    if (!bNewRecord && vBookmark && !numbers.value(kind).isEmpty()) {
        StepRunner::quietly("the label only goes without its number", [&] {
            Recordset row = rsRecord.Clone();
            row.setBookmark(*vBookmark);
            number = row.value(numbers.value(kind)).toString();
        });
    } else if (bNewRecord && kind != 4 && kind != 5 && txtField.value(0)) {
        number = fieldText(0).trimmed();
    }
    return (bNewRecord ? QStringLiteral("New ") : QStringLiteral("Edit ")) + nouns.value(kind)
           + (number.isEmpty() ? QString() : u' ' + number);
}

void EditorFrame::cmdOK_Click()
{
    StepRunner steps(QStringLiteral("cmdOK_Click"));
    enum class Then { Stay, Close, Report } then = Then::Stay;
    {
        const Prompts::OwnerScope boxes(this);
        // Every write of the save, a word taken from an offer too, is one change that
        // Edit > Undo takes back; a save that wrote nothing leaves no step.
        m_host.recordChange(changeLabel(), [&] {
            if (!checkFields())
                return;
            if (!changesToSave()) {
                then = Then::Close;
                return;
            }
            if (!storeRow(steps))
                return;
            if (!afterStore(steps)) {
                if (bNewRecord)
                    keepStoredRow();
                return;
            }
            then = Then::Report;
        });
    }
    if (then == Then::Close)
        close();
    if (then != Then::Report)
        return;
    steps.run([&] { hide(); });
    steps.run([&] { m_host.OnRecordUpdate(m_traits.kind, vBookmark ? QVariant(*vBookmark) : QVariant()); });
    steps.run([&] { saved(); });
    close();
}

bool EditorFrame::storeRow(StepRunner& steps)
{
    // Until the row is stored, Ignore leaves the save as Abort does: the window stays with
    // what was typed, since nothing was saved.
    const auto write = [&](auto&& step) { return steps.attempt(step) == StepRunner::Outcome::Done; };
    const bool placed = write([&] {
        if (bNewRecord) {
            rsRecord.AddNew();
            writeNumber();
        } else {
            if (!vBookmark)
                throw VbError(VbError::EofOrBof, QStringLiteral("No current record."));
            // Also drops what an earlier, failed save left pending.
            rsRecord.setBookmark(*vBookmark);
        }
    });
    return placed && write([&] { writeColumns(); }) && write([&] { rsRecord.Update(); });
}

void EditorFrame::keepStoredRow()
{
    // Plain steps, not the save's runner: after an Abort that runner runs nothing more.
    StepRunner::quietly("the row is stored; a later save without its place says so",
                        [&] { vBookmark = rsRecord.Bookmark(); });
    bNewRecord = false;
    bDirty.fill(false);
    StepRunner::quietly("the row is stored; only how the window looks lags behind", [&] { editing(); });
}

void EditorFrame::cmdCancel_Click()
{
    StepRunner::once(QStringLiteral("cmdCancel_Click"), [&] { close(); });
}

void EditorFrame::reject()
{
    // Esc: the cancel button.
    cmdCancel_Click();
}

void EditorFrame::Form_Unload()
{
    StepRunner::once(QStringLiteral("Form_Unload"), [&] { Unloaded(); });
}

void EditorFrame::closeEvent(QCloseEvent* event)
{
    // Every closing goes on, and reports itself to the main window.
    Form_Unload();
    event->accept();
}

bool EditorFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier)
                static_cast<QPlainTextEdit*>(watched)->insertPlainText(QStringLiteral("\n"));
            else if (cmdOK->isEnabled())
                cmdOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
