/*
 * Builds the common frame of the record editors and runs their life. The constructor makes the
 * banner, the etched rule, OK, Cancel and, for kinds that something can refer to, Used By, all
 * placed in twips; the kind's editor adds its boxes through addField. EditRecord or NewRecord
 * loads the window and snapshots its controls, and hasChanges compares against that snapshot. OK
 * saves through the host's recordChange: it checks fields and a free number, re-reads the row,
 * writes it with retries on a locked file, then stores words added from the spelling marks.
 * Closing any other way asks first while changes remain.
 */
#include "IDE/Editors/EditorFrame.h"

#include "Common/Format/AdventureSchema.h"
#include "Common/StepRunner.h"
#include "Core/Numbers.h"
#include "IDE/EditorNumbers.h"
#include "IDE/AdventureSpelling.h"
#include "IDE/Editors/SpellMarks.h"
#include "IDE/DesignFont.h"
#include "IDE/Icons.h"
#include "IDE/RecordKinds.h"
#include "Authoring/UsedBy.h"
#include "Platform/Prompts.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>

#include <utility>

namespace {

// Fifteen twips make a pixel, and the division truncates: 1200 twips give 80 pixels, and 350 twips
// give 23.
constexpr int TwipsPerPixel = 15;

// A filled frame in one palette colour. Two of them, a pixel apart, draw the etched rule.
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
    // The window is deleted once a close goes through, so each editor object serves one record.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_traits.caption);
    setWindowIcon(QIcon(Icons::kind(m_traits.kind)));
    setFont(designFont(8.25));
    const QSize size(m_traits.twips.width() / TwipsPerPixel, m_traits.twips.height() / TwipsPerPixel);
    if (m_traits.sizable)
        resize(size);
    else
        setFixedSize(size);
    // One flag per field index, all clear; txtField_Change sets them.
    bDirty = QList<bool>(m_traits.dirtyEntries, false);
    if (!m_traits.helpPage.isEmpty())
        helpKey = HelpWindow::bindPage(*this, m_traits.helpPage);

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
    // The rule sits 600 twips above the bottom edge. In a window 4800 twips high it lands at
    // pixels 280 and 281.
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

    // Centred on the available area of the window's screen, where it has one.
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
    // Both lists grow together with null entries, so boxes may be added at any index in any order.
    // Each index keeps its box and its label in step.
    while (txtField.size() <= index) {
        txtField << nullptr;
        lblField << nullptr;
    }
    box->setObjectName(QStringLiteral("txtField(%1)").arg(index));
    box->setGeometry(toPixels(twips));
    txtField[index] = box;
    // A null label means no label, while an empty one still makes one. The label spans from 60
    // twips to 120 twips short of the box: a box at x 1260 gets a label from 60 to 1200.
    if (!label.isNull()) {
        // Labels stand right-aligned before their box, level with its first line.
        QLabel* l = addLabel(index, label, {60, twips.y(), twips.x() - 120, 345});
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(box);
    }
    // The boxes come before the buttons in the tab order.
    QWidget* previous = nullptr;
    // The box follows the nearest filled lower index in the tab order. OK and Cancel are then put
    // after the newest box.
    for (int i = index - 1; i >= 0 && !previous; --i)
        previous = txtField.value(i);
    if (previous)
        setTabOrder(previous, box);
    setTabOrder(box, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

QLabel* EditorFrame::addLabel(int index, const QString& label, const QRect& twips)
{
    // The growth here depends on lblField, since a label may be added at an index that has no box
    // yet.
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
    // Every edit flags its index as dirty.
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
    // A word added to the adventure's words is part of the window's change.
    SpellMarks::attach(box, [this] { return m_cn; }, [this](const QString& word) {
        if (!m_pendingWords.contains(word, Qt::CaseInsensitive))
            m_pendingWords << word;
    });
}

// A missing index, or a box that is neither a line nor a memo, gives an empty string.
QString EditorFrame::fieldText(int index) const
{
    QWidget* box = txtField.value(index);
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memoText(memo);
    return {};
}

// A text document keeps breaks as the paragraph separator and the line separator. Both become CR
// LF, the form the columns store.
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
    // The reverse of storedBreaks: "a\r\nb" shows as two lines and reads back as "a\r\nb".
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
    // A null column throws where the kind forbids nulls; otherwise the box keeps what it held.
    if (v.isNull()) {
        if (m_traits.nullIsError)
            throw VbError::invalidUseOfNull();
        return;
    }
    setFieldText(index, v.toString());
}

// The first box by index that is present, enabled and writable. When there is none, OK takes the
// focus.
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
    QWidget* first = firstField();
    first->setFocus();
    // A proposed number is typed over.
    if (auto* line = qobject_cast<QLineEdit*>(first))
        line->selectAll();
}

// Proposes the lowest number worth offering, up to 255. An empty table gives 0, and a highest
// number of 12 gives 13. A negative highest number gives 0. From 255 up, the numbers in use are
// read and the first gap in 0..255 is taken; when every one is in use, or the query fails, there
// is no proposal.
std::optional<int> EditorFrame::freeNumber() const
{
    constexpr int Highest = 255;
    std::optional<int> proposed;
    StepRunner::quietly("no number is proposed; the author types one", [&] {
        const QString table = Connection::quoted(recordKind(m_traits.kind).table);
        const QString column = Connection::quoted(m_traits.uniqueNumber);
        const QVariant highest = m_cn->scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(column, table));
        if (highest.isNull()) {
            proposed = 0;
            return;
        }
        if (highest.toLongLong() < Highest) {
            proposed = int(std::max<qint64>(highest.toLongLong() + 1, 0));
            return;
        }
        QSet<qint64> taken;
        for (RowReader r = m_cn->read(QStringLiteral("SELECT %1 FROM %2").arg(column, table)); r.next();)
            taken.insert(r.value(0).toLongLong());
        for (int n = 0; n <= Highest; ++n)
            if (!taken.contains(n)) {
                proposed = n;
                return;
            }
    });
    return proposed;
}

bool EditorFrame::numberFree()
{
    // Only a new record with a unique-number column and a box 0 is checked.
    if (!bNewRecord || m_traits.uniqueNumber.isEmpty() || !txtField.value(0))
        return true;
    // The number is read by the editors' rule, so " 1 2" is checked as 12.
    const qint64 number = Numbers::toLong(EditorNumbers::typedNumber(fieldText(0)));
    bool taken = false;
    // Where the look fails, the save's own write reports what is wrong.
    StepRunner::quietly("the save's write reports a number that is taken", [&] {
        taken = m_cn->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                 .arg(Connection::quoted(recordKind(m_traits.kind).table),
                                      Connection::quoted(m_traits.uniqueNumber)),
                             {number})
                    .toLongLong()
                > 0;
    });
    if (!taken)
        return true;
    const QString noun = AdventureSchema::recordNoun(recordKind(m_traits.kind).table);
    QString text = QStringLiteral("The number %1 is taken: %2 %1 already exists. Type a number that no %3 has.")
                       .arg(number)
                       .arg(noun, noun.toLower());
    // The message offers a free number where freeNumber finds one.
    if (const std::optional<int> proposed = freeNumber())
        text += QStringLiteral(" (%1 is free.)").arg(*proposed);
    Prompts::msgBox(text, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, m_traits.caption);
    // The author is put back on the number, selected for typing over; returning false stops the
    // save before any write.
    QWidget* box = txtField.value(0);
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    return false;
}

void EditorFrame::abandon()
{
    closeUnasked();
}

void EditorFrame::EditRecord(ConnectionPtr& cn, Recordset& rs)
{
    // Message boxes shown during the load are owned by this window.
    const Prompts::OwnerScope boxes(this);
    StepRunner steps(QStringLiteral("EditRecord"));
    m_cn = cn;
    // The window works on its own clone, placed at the caller's current row, so the caller's
    // recordset stays where it is.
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
    // Filling the boxes fires their change signals and flags every field, so the flags are cleared
    // afterwards.
    steps.run([&] { bDirty.fill(false); });
    // A failed show or an aborted step closes the window without the save question.
    if (!steps.run([&] { showEditor(); }) || steps.aborted()) {
        // Left before it was shown: it would stand for its kind unseen.
        abandon();
        return;
    }
    // The snapshot is taken after filling, so what was loaded does not count as a change.
    markUnchanged();
}

void EditorFrame::NewRecord(ConnectionPtr& cn, Recordset& rs)
{
    // An editor without a caption for new records makes no rows.
    if (m_traits.newCaption.isEmpty()) {
        // This editor makes no rows; a window asked for one is not kept.
        abandon();
        return;
    }
    m_cn = cn;
    // A new record starts from an empty window: a step that fails leaves its part as it was.
    StepRunner::quietly("without the rows, the save reports that", [&] { rsRecord = rs.Clone(); });
    bNewRecord = true;
    // No rowid: Used By stays hidden and the host is told of an added row.
    vBookmark.reset();
    StepRunner::quietly("only the caption goes without", [&] { setWindowTitle(m_traits.newCaption); });
    StepRunner::quietly("the lists it fills report their own failures", [&] { creating(); });
    // The proposed number is typed in before the flags and the snapshot are reset. A window left
    // with only that number therefore closes without asking.
    if (!m_traits.uniqueNumber.isEmpty() && txtField.value(0))
        if (const std::optional<int> proposed = freeNumber())
            setFieldText(0, QString::number(*proposed));
    bDirty.fill(false);
    StepRunner::quietly("show and focus throw nothing the author could mend", [&] { showEditor(); });
    markUnchanged();
}

void EditorFrame::cmdUsedBy_Click()
{
    // Used By only acts for a row with a rowid.
    if (vBookmark)
        m_host.showUsedBy(recordKind(m_traits.kind).table, *vBookmark);
}

void EditorFrame::txtField_Change(int Index)
{
    StepRunner::once(QStringLiteral("txtField_Change"), [&] {
        // An index beyond the flags is raised as out of range and flags nothing.
        if (Index < 0 || Index >= bDirty.size())
            throw VbError::subscriptOutOfRange();
        bDirty[Index] = true;
    });
}

QString EditorFrame::recordNumber() const
{
    // A new record's number is the one typed; a counter's comes with the save, and the record
    // goes without it until then.
    static const QStringList numbers = {{}, "loc_id", "obj_id", "msg_id", "evt_id", "evt_id", "sys_id", "wrd_id", {}};
    const int kind = m_traits.kind;
    QString number;
    // A stored record's number comes from a clone at its rowid, which leaves rsRecord's position
    // as it is. A new record uses box 0, except for kinds 4 and 5.
    if (!bNewRecord && vBookmark && !numbers.value(kind).isEmpty()) {
        StepRunner::quietly("the record is only named without its number", [&] {
            Recordset row = rsRecord.Clone();
            row.setBookmark(*vBookmark);
            number = row.value(numbers.value(kind)).toString();
        });
    } else if (bNewRecord && kind != 4 && kind != 5 && txtField.value(0)) {
        number = fieldText(0).trimmed();
    }
    return number;
}

QString EditorFrame::changeLabel() const
{
    // "Edit Location 3", "New Word 12": what the history names the save by.
    static const QStringList nouns = {{}, "Location", "Object", "Message", "Event", "Status", "System Message", "Word", "Settings"};
    const QString number = recordNumber();
    // A new location with " 4 " in box 0 gives "New Location 4", and the settings give "Edit
    // Settings".
    return (bNewRecord ? QStringLiteral("New ") : QStringLiteral("Edit ")) + nouns.value(m_traits.kind)
           + (number.isEmpty() ? QString() : u' ' + number);
}

QString EditorFrame::recordName() const
{
    const int kind = m_traits.kind;
    QString name = AdventureSchema::recordNoun(recordKind(kind).table);
    // Settings are one record and are named by their noun alone.
    if (kind == 8)
        return name;
    if (kind == 7) {
        // Words share numbers: a word is known by its text.
        QString word;
        // A stored word is named by its column, a new one by box 1. A stored word lamp adds a
        // blank and "lamp" in quotes to the noun, and a new record's name begins "the new".
        if (!bNewRecord && vBookmark)
            StepRunner::quietly("the word is only named without its text", [&] {
                Recordset row = rsRecord.Clone();
                row.setBookmark(*vBookmark);
                word = row.value(QStringLiteral("wrd_text")).toString();
            });
        else
            word = fieldText(1).trimmed();
        if (!word.isEmpty())
            name += QStringLiteral(" \"%1\"").arg(word);
    } else if (const QString number = recordNumber(); !number.isEmpty()) {
        name += u' ' + number;
    }
    return bNewRecord ? QStringLiteral("the new ") + name : name;
}

void EditorFrame::notPartOfRecord(QWidget* control)
{
    // controlState passes over any control with this property.
    control->setProperty("twNotPartOfRecord", true);
}

QStringList EditorFrame::controlState() const
{
    QStringList state;
    // One entry per control, in findChildren order. The line edit inside an editable combo box is
    // passed over, since the combo's current text already counts it. A check box counts by its
    // check state number.
    for (const QWidget* w : findChildren<QWidget*>()) {
        if (w->property("twNotPartOfRecord").toBool())
            continue;
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
            if (!qobject_cast<const QComboBox*>(line->parentWidget()))
                state << line->text();
        } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w)) {
            state << memo->toPlainText();
        } else if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
            state << QString::number(int(check->checkState()));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            state << combo->currentText();
        }
    }
    return state;
}

void EditorFrame::markUnchanged()
{
    m_unchanged = controlState();
}

bool EditorFrame::hasChanges() const
{
    // A window that never opened on a record holds nothing the author typed.
    return !m_unchanged.isEmpty() && (controlState() != m_unchanged || !m_pendingWords.isEmpty());
}

bool EditorFrame::settleChanges(const QString& title)
{
    if (!hasChanges())
        return true;
    const Prompts::OwnerScope boxes(this);
    StepRunner::quietly("a courtesy: the question names the window it asks about", [&] {
        // The window is brought forward so the question is seen beside it.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    });
    switch (Prompts::msgBox(QStringLiteral("Save changes to %1?").arg(recordName()), Prompts::Buttons::YesNoCancel,
                            Prompts::Icon::Question, title)) {
    // Yes saves, and a failed or refused save keeps the window open. No lets the close go on
    // without saving. Cancel or closing the box stops the close.
    case Prompts::Yes:
        // A save that fails or is refused keeps the window, with what was typed.
        return saveAndReport();
    case Prompts::No:
        return true;
    default:
        return false;
    }
}

bool EditorFrame::mayClose(const QString& title)
{
    if (!hasChanges())
        return true;
    if (!settleChanges(title))
        return false;
    // Once settled, the close is not asked again in closeEvent.
    closeUnasked();
    return true;
}

void EditorFrame::discardAndClose()
{
    closeUnasked();
}

void EditorFrame::closeUnasked()
{
    // The flag lets closeEvent skip the question; with delete-on-close set the window then goes.
    m_closeUnasked = true;
    close();
}

void EditorFrame::cmdOK_Click()
{
    // Only a save that went through, or had nothing but words to store, closes the window.
    if (saveAndReport())
        closeUnasked();
}

bool EditorFrame::saveAndReport()
{
    StepRunner steps(QStringLiteral("cmdOK_Click"));
    enum class Then { Stay, Close, Report } then = Then::Stay;
    {
        // The scope ends before the host is told, so only the save's own messages are owned by
        // this window.
        const Prompts::OwnerScope boxes(this);
        // Every write of the save, a word taken from an offer too, is one change that
        // Edit > Undo takes back; a save that wrote nothing leaves no step.
        m_host.recordChange(changeLabel(), [&] {
            // Checks come before any write: a refused field or a taken number leaves the file
            // untouched.
            if (!checkFields() || !numberFree())
                return;
            // With nothing changed, the row is not written. Only pending words are stored, and the
            // window closes without reporting a record update.
            if (!changesToSave()) {
                if (storeWords(steps))
                    then = Then::Close;
                return;
            }
            if (!storeRow(steps))
                return;
            if (!afterStore(steps) || !storeWords(steps)) {
                // A new row already written is kept as the record being edited, so a second OK
                // updates it instead of adding another.
                if (bNewRecord)
                    keepStoredRow();
                return;
            }
            then = Then::Report;
        });
    }
    if (std::exchange(m_fileReplaced, false)) {
        m_host.adventureFileReplaced();
        return false;
    }
    // Only a full save is reported. A new record still has no rowid here, so the host gets a null
    // QVariant, as the host expects for an added row.
    if (then != Then::Report)
        return then == Then::Close;
    steps.run([&] { hide(); });
    steps.run([&] { m_host.OnRecordUpdate(m_traits.kind, vBookmark ? QVariant(*vBookmark) : QVariant()); });
    steps.run([&] { saved(); });
    return true;
}

bool EditorFrame::stillAsRead(StepRunner& steps)
{
    enum class Found { AsRead, Changed, Gone, FileReplaced } found = Found::AsRead;
    const bool looked = attemptWrite(steps, [&] {
        // Reset on each try, so a retry after a lock does not keep an earlier finding.
        found = Found::AsRead;
        if (!m_cn || !m_cn->isOpen())
            throw VbError::objectClosed();
        if (m_cn->fileMoved()) {
            found = Found::FileReplaced;
            return;
        }
        // A new record has no row to compare, so only the connection and the file are checked.
        if (bNewRecord || !vBookmark)
            return;
        // The row as the window read it, against the row in the file now: another program
        // may have written it, or put another record under its rowid.
        QStringList columns;
        for (int i = 0; i < rsRecord.fieldCount(); ++i)
            columns << Connection::quoted(rsRecord.fieldName(i));
        const Recordset now = m_cn->OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                                      .arg(columns.join(u','), Connection::quoted(rsRecord.table())),
                                                  {*vBookmark});
        if (now.isEOF()) {
            found = Found::Gone;
            return;
        }
        for (int i = 0; i < rsRecord.fieldCount(); ++i) {
            const QVariant before = rsRecord.value(i);
            const QVariant after = now.value(i);
            // A null on one side only counts as a change. Read "Cave" against a current "Cavern"
            // gives Changed.
            if (before.isNull() != after.isNull() || (!before.isNull() && before != after)) {
                found = Found::Changed;
                return;
            }
        }
    });
    // The look failed or the author gave up on a locked file, so nothing is written.
    if (!looked)
        return false;
    QString why;
    switch (found) {
    case Found::AsRead:
        return true;
    case Found::Changed:
        why = QStringLiteral("%1 has been changed since this window read it (by another program, say). Nothing was "
                             "saved: what you typed stays here. Open the record again to see it as it is now.")
                  .arg(recordName());
        break;
    case Found::Gone:
        why = QStringLiteral("%1 is no longer there: it was deleted since this window read it. "
                             "Nothing was saved: what you typed stays here.")
                  .arg(recordName());
        break;
    case Found::FileReplaced:
        why = QStringLiteral("The adventure file has been removed or replaced by another program since Taleweave IDE "
                             "opened it. Nothing was saved: what you typed stays here.");
        break;
    }
    Prompts::msgBox(why, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, windowTitle());
    // The offer to open the file anew waits for the end of the save: opening replaces the
    // adventure that the save's change is being recorded on.
    m_fileReplaced = found == Found::FileReplaced;
    return false;
}

bool EditorFrame::storeRow(StepRunner& steps)
{
    // Until the row is stored, Ignore leaves the save as Abort does: the window stays with
    // what was typed, since nothing was saved.
    const auto write = [&](const std::function<void()>& step) { return attemptWrite(steps, step); };
    // A row changed, gone or in a replaced file stops the save before any write.
    if (!stillAsRead(steps))
        return false;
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
    // The writes run in order, and the first that fails or is cancelled ends the save; && skips
    // the rest.
    return placed && write([&] { writeColumns(); }) && write([&] { rsRecord.Update(); });
}

bool EditorFrame::attemptWrite(StepRunner& steps, const std::function<void()>& step)
{
    for (;;) {
        QString lockedBy;
        // The whole step runs again on each retry. lockedBy is emptied each time, so an earlier
        // lock is not taken as a new one.
        const StepRunner::Outcome outcome = steps.attempt([&] {
            lockedBy.clear();
            try {
                step();
            } catch (const DatabaseError& e) {
                // Only a busy or locked file is caught here and offered a retry. Every other error
                // goes on to the runner.
                if (e.code != DatabaseError::Busy && e.code != DatabaseError::Locked)
                    throw;
                lockedBy = descriptionOf(e);
            }
        });
        // With no lock, the result is whether the runner finished the step.
        if (lockedBy.isEmpty())
            return outcome == StepRunner::Outcome::Done;
        // Another program holds the file for its own write: no fault of this one, and gone
        // once that program is done.
        if (Prompts::msgBox(QStringLiteral("%1 could not be saved: the file is in use by another program (%2). "
                                           "What you typed stays here; retry once the other program is done.")
                                .arg(recordName(), lockedBy),
                            Prompts::Buttons::RetryCancel, Prompts::Icon::Exclamation, windowTitle())
            != Prompts::Retry)
            return false;
    }
}

bool EditorFrame::storeWords(StepRunner& steps)
{
    // A word leaves the list only after it was handled. A failed attempt keeps it, with the words
    // after it, for the next save. A refusal is shown, but the remaining words are still stored.
    while (!m_pendingWords.isEmpty()) {
        const QString word = m_pendingWords.first();
        Result<Spelling::AddOutcome> added;
        if (steps.attempt([&] { added = AdventureSpelling::instance().addWord(m_cn, word); }) != StepRunner::Outcome::Done)
            return false;
        // A word the dictionary has already is no failure: the checker knows it now.
        if (!added.ok() && added.outcome != Spelling::AddOutcome::AlreadyAdded)
            Prompts::msgBox(added.reason, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, windowTitle());
        m_pendingWords.removeFirst();
    }
    return true;
}

void EditorFrame::keepStoredRow()
{
    // Plain steps, not the save's runner: after an Abort that runner runs nothing more.
    StepRunner::quietly("the row is stored; a later save without its place says so",
                        [&] { vBookmark = rsRecord.Bookmark(); });
    // From here the window edits the stored row: its rowid, the kind's look for an existing
    // record, and a fresh snapshot.
    bNewRecord = false;
    bDirty.fill(false);
    StepRunner::quietly("the row is stored; only how the window looks lags behind", [&] { editing(); });
    markUnchanged();
}

void EditorFrame::cmdCancel_Click()
{
    // close runs closeEvent, which asks about unsaved changes.
    StepRunner::once(QStringLiteral("cmdCancel_Click"), [&] { close(); });
}

void EditorFrame::reject()
{
    // Esc: the cancel button.
    cmdCancel_Click();
}

void EditorFrame::Form_Unload()
{
    // Unloaded reports the window to the host.
    StepRunner::once(QStringLiteral("Form_Unload"), [&] { Unloaded(); });
}

void EditorFrame::closeEvent(QCloseEvent* event)
{
    // Cancel, Esc and the close box ask first when the window holds changes; a closing that
    // goes on reports itself to the main window.
    if (!m_closeUnasked && !settleChanges(windowTitle())) {
        // An ignored close keeps the window and what was typed.
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

bool EditorFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is eaten either way: Ctrl+Enter types the break, plain Enter clicks OK where
            // it is enabled, and otherwise nothing happens. Other keys go on to the box.
            if (key->modifiers() & Qt::ControlModifier)
                static_cast<QPlainTextEdit*>(watched)->insertPlainText(QStringLiteral("\n"));
            else if (cmdOK->isEnabled())
                cmdOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
