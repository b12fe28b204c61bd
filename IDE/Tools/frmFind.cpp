/*
 * Finds a text in the open adventure's records and lists each hit with its kind, number, field and
 * surrounding text, the match painted in bold, and opens a hit's record when it is activated.
 * Replace plans the changes, shows them in a frmReplace preview and writes only the ticked ones,
 * after the optional backUpFirst hook and inside recordChange when given, then runs the find
 * again. The texts and the two options are read from the registry when the window is built and
 * written back when it is destroyed, which each close brings about since the window deletes
 * itself.
 */
#include "IDE/Tools/frmFind.h"

#include "Common/Registry.h"
#include "Common/StepRunner.h"
#include "IDE/Editors/FieldLabels.h"
#include "IDE/Tools/frmReplace.h"
#include "Authoring/AdventureReplace.h"
#include "Authoring/AdventureSearch.h"
#include "Platform/Prompts.h"
#include "Platform/Widgets/EscapeCloses.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>

namespace {
// The order of the result columns; the hit's table and rowid are kept on the Kind column.
enum Column { ColKind, ColNumber, ColColumn, ColText };
constexpr int RoleTable = Qt::UserRole, RoleRowid = Qt::UserRole + 1;
// Keeps MarkedRole apart from the two roles stored on each item.
static_assert(frmFind::MarkedRole > RoleRowid);

// Where the window keeps its texts and options between openings and runs.
QString findKey()
{
    // The Find subkey below TaleweaveKey, read and written under the current user.
    return TaleweaveKey + QStringLiteral("\\Find");
}

// The text around a match with the match in bold; the record's own text is escaped, so that
// a "<b>" in it shows as typed.
QString marked(const AdventureSearch::Hit& h, qsizetype length)
{
    // With context "the old key", contextPosition 4 and a searched text of length 3, this gives
    // "the <b>old</b> key" inside a span whose white-space:pre keeps runs of spaces; the bold part
    // is the record's own text, so its case shows as stored.
    const QString& c = h.context;
    return QStringLiteral("<span style=\"white-space:pre\">%1<b>%2</b>%3</span>")
        .arg(c.left(h.contextPosition).toHtmlEscaped(), c.mid(h.contextPosition, length).toHtmlEscaped(),
             c.mid(h.contextPosition + length).toHtmlEscaped());
}

// Paints a cell's MarkedRole as rich text where it has one; the plain text stays the cell's
// text, for copying and for screen readers.
class MarkedTextDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString html = index.data(frmFind::MarkedRole).toString();
        // Cells without marked text, which is every column but Text, paint as usual.
        if (html.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style draws the background, selection and focus with the text left out; the document
        // then draws the marked text in the item's text rectangle.
        opt.text.clear();
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(opt.font);
        doc.setHtml(html);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = opt.palette;
        // A selected row takes the highlighted text colour, so the match stays readable on the
        // selection.
        context.palette.setColor(QPalette::Text, opt.palette.color(opt.state & QStyle::State_Selected
                                                                       ? QPalette::HighlightedText
                                                                       : QPalette::Text));
        painter->save();
        // The text is inset 2 pixels and centred in the row's height, and clipped so a long line
        // does not run into the next cell.
        painter->translate(area.left() + 2, area.top() + (area.height() - doc.size().height()) / 2);
        context.clip = QRectF(0, 0, area.width() - 2, area.height());
        painter->setClipRect(context.clip);
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }
};
} // namespace

frmFind::frmFind(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Closing deletes the window, so the destructor stores the choices on each close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Find in Adventure"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/find-replace.html"));
    resize(640, 420);

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    txtFind = new QLineEdit(this);
    label->setBuddy(txtFind);
    cmdFind = new QPushButton(QStringLiteral("&Find"), this);
    cmdFind->setDefault(true);
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    txtReplace = new QLineEdit(this);
    replaceLabel->setBuddy(txtReplace);
    cmdReplace = new QPushButton(QStringLiteral("&Replace\u2026"), this);
    chkMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    chkWholeWord = new QCheckBox(QStringLiteral("&Whole word"), this);
    auto* options = new QHBoxLayout;
    options->addWidget(chkMatchCase);
    options->addWidget(chkWholeWord);
    options->addStretch();
    lstResults = new QTreeWidget(this);
    lstResults->setRootIsDecorated(false);
    lstResults->setUniformRowHeights(true);
    lstResults->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("No"), QStringLiteral("Field"),
                                 QStringLiteral("Text")});
    // Only the Text column paints marked text; the others keep the standard delegate.
    lstResults->setItemDelegateForColumn(ColText, new MarkedTextDelegate(lstResults));
    lstResults->header()->setStretchLastSection(true);
    lblCount = new QLabel(this);
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);

    grid->addWidget(label, 0, 0);
    grid->addWidget(txtFind, 0, 1);
    grid->addWidget(cmdFind, 0, 2);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(txtReplace, 1, 1);
    grid->addWidget(cmdReplace, 1, 2);
    grid->addLayout(options, 2, 1);
    grid->addWidget(lstResults, 3, 0, 1, 3);
    grid->addWidget(lblCount, 4, 0, 1, 2);
    grid->addWidget(cmdClose, 4, 2);

    connect(cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    // Return in the find box searches just as the button does.
    connect(txtFind, &QLineEdit::returnPressed, this, &frmFind::cmdFind_Click);
    connect(cmdReplace, &QPushButton::clicked, this, &frmFind::cmdReplace_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // A double click or Return opens the match, as the platform activates a list's items.
    connect(lstResults, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { lstResults_DblClick(item); });
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    StepRunner(QStringLiteral("frmFind")).run([&] {
        txtFind->setText(GetRegValue(HKEY_CURRENT_USER, findKey(), QStringLiteral("Text")).toString());
        txtReplace->setText(GetRegValue(HKEY_CURRENT_USER, findKey(), QStringLiteral("Replace")).toString());
        // The two options are kept as numbers; any nonzero value checks the box.
        chkMatchCase->setChecked(GetRegValue(HKEY_CURRENT_USER, findKey(), QStringLiteral("MatchCase")).toInt() != 0);
        chkWholeWord->setChecked(GetRegValue(HKEY_CURRENT_USER, findKey(), QStringLiteral("WholeWord")).toInt() != 0);
    });
    // Selected, so that what is typed first takes the kept text's place.
    txtFind->selectAll();
}

frmFind::~frmFind()
{
    // However the window goes (closed, or with the main window), the next one starts from here.
    keepChoices();
}

void frmFind::keepChoices()
{
    StepRunner steps(QStringLiteral("frmFind"));
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("Text"), txtFind->text()},
        {QStringLiteral("Replace"), txtReplace->text()},
        {QStringLiteral("MatchCase"), chkMatchCase->isChecked()},
        {QStringLiteral("WholeWord"), chkWholeWord->isChecked()},
    };
    // Each value is written as its own step, and the first that fails ends the rest.
    for (const auto& entry : values)
        if (!steps.run([&] { SetRegValue(HKEY_CURRENT_USER, findKey(), entry.first, entry.second); }))
            return;
}

void frmFind::keyPressEvent(QKeyEvent* event)
{
    if (EscapeCloses::closeOnEscape(*this, event))
        return;
    QWidget::keyPressEvent(event);
}

void frmFind::cmdFind_Click()
{
    // Cleared first, so a find that cannot run or fails shows no old hits and an empty count,
    // which findAgain takes as no find shown.
    lstResults->clear();
    lblCount->clear();
    // Needs an open connection and some text to look for.
    if (!m_cn || !m_cn->isOpen() || txtFind->text().isEmpty())
        return;
    AdventureSearch::Found found;
    if (!StepRunner(QStringLiteral("cmdFind_Click")).run([&] {
            found = AdventureSearch::find(*m_cn, txtFind->text(), {chkMatchCase->isChecked(), chkWholeWord->isChecked()});
        }))
        return;
    const QList<AdventureSearch::Hit>& hits = found.hits;
    QList<QTreeWidgetItem*> items;
    items.reserve(hits.size());
    for (const AdventureSearch::Hit& h : hits) {
        // The plain context is the cell's text, for copying and screen readers; the marked HTML
        // goes under MarkedRole for the delegate to paint.
        auto* item = new QTreeWidgetItem({h.kind, h.number, FieldLabels::name(h.table, h.column), h.context});
        item->setData(ColText, MarkedRole, marked(h, txtFind->text().size()));
        item->setData(ColKind, RoleTable, h.table);
        item->setData(ColKind, RoleRowid, h.rowid);
        items << item;
    }
    lstResults->addTopLevelItems(items);
    // Kind, No and Field fit their contents; Text, the last column, stretches over the rest.
    for (int c = ColKind; c < ColText; ++c)
        lstResults->resizeColumnToContents(c);
    lblCount->setText(AdventureSearch::countText(found));
}

void frmFind::findAgain()
{
    // Redone only when a find has shown its count, so a window not yet searched stays empty.
    if (!lblCount->text().isEmpty())
        cmdFind_Click();
}

void frmFind::lstResults_DblClick(QTreeWidgetItem* item)
{
    // The table and rowid come from the Kind column, where cmdFind_Click stored them.
    if (item && openRecord)
        openRecord(item->data(ColKind, RoleTable).toString(), item->data(ColKind, RoleRowid).toLongLong());
}

void frmFind::cmdReplace_Click()
{
    const QString title = QStringLiteral("Replace");
    if (!m_cn || !m_cn->isOpen() || txtFind->text().isEmpty())
        return;
    // The plan uses the same two options as the find.
    const AdventureSearch::Options options{chkMatchCase->isChecked(), chkWholeWord->isChecked()};
    QList<AdventureReplace::Change> changes;
    QList<AdventureReplace::Word> words;
    // The plan and the vocabulary are read in one step; when it fails, nothing is shown or
    // changed.
    if (!StepRunner(QStringLiteral("cmdReplace_Click")).run([&] {
            changes = AdventureReplace::plan(*m_cn, txtFind->text(), txtReplace->text(), options);
            words = AdventureReplace::vocabulary(*m_cn);
        }))
        return;
    if (changes.isEmpty()) {
        Prompts::msgBox(QStringLiteral("Nothing to replace: the text was not found."), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Information, title);
        return;
    }
    QList<AdventureReplace::Change> chosen;
    {
        // The preview lives only in this block; its ticked changes are taken before it is
        // destroyed at the block's end.
        frmReplace preview(changes, words, this);
        if (Prompts::host().exec(preview) != QDialog::Accepted)
            return;
        chosen = preview.ticked();
    }
    // With every change unticked, nothing is written.
    if (chosen.isEmpty())
        return;
    // A backup hook that returns false stops the replace before any write.
    if (backUpFirst && !backUpFirst())
        return;
    int changed = 0;
    const auto write = [&] { changed = AdventureReplace::apply(*m_cn, chosen); };
    // The label names the records about to change: those of the changes that can be made.
    QSet<QPair<QString, qint64>> records;
    // Refused changes are left out and a record counts once however many changes it gets: two
    // changes in one record and a refused one in another give "Replace (1 record)".
    for (const AdventureReplace::Change& c : std::as_const(chosen))
        if (c.refused.isEmpty())
            records.insert({c.table, c.rowid});
    const QString label = QStringLiteral("Replace (%1 %2)")
                              .arg(records.size())
                              .arg(records.size() == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    // With recordChange the write runs inside it under the label; without it, the write runs
    // directly.
    const bool written = StepRunner(QStringLiteral("cmdReplace_Click")).run([&] {
        if (recordChange)
            recordChange(label, write);
        else
            write();
    });
    // The count shown is what apply returned, and replaced is called only after a write that
    // succeeded.
    if (written) {
        Prompts::msgBox(QStringLiteral("%1 records changed.").arg(changed), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Information, title);
        if (replaced)
            replaced();
    }
    // Run again whether or not the write succeeded, so the list shows what is still there to find.
    cmdFind_Click();
}
