#include "IDE/Tools/frmReplace.h"

#include "IDE/Editors/FieldLabels.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum Column { ColKind, ColNumber, ColColumn, ColBefore, ColAfter };
constexpr int RoleIndex = Qt::UserRole;

// The most characters of a text a row shows: a column is narrow, and laying out megabytes
// of text on every repaint would stall the window.
constexpr qsizetype MostShownText = 1000;

QString shortened(const QString& text)
{
    return text.size() > MostShownText ? text.left(MostShownText) + QStringLiteral("\u2026") : text;
}

// A text on one line: line breaks and tabs shown as blanks.
QString oneLine(const QString& whole)
{
    QString text = shortened(whole);
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return text;
}

// The most characters of a change a row shows between its context: replacements far apart
// in a long text would otherwise fill the column with what stays as it is.
constexpr qsizetype MostChangeShown = 120;

// Where the text before and the text after differ: from the first character that differs to
// the last, at the same place in both.
struct Span {
    qsizetype at = 0;
    qsizetype before = 0; // characters of the text before
    qsizetype after = 0;  // and of the text after
};

Span changedSpan(const QString& before, const QString& after)
{
    const qsizetype common = qMin(before.size(), after.size());
    qsizetype head = 0;
    while (head < common && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // A character beyond the first plane is shown whole.
    if (head > 0 && before[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && before[before.size() - tail].isLowSurrogate())
        --tail;
    return {head, before.size() - tail - head, after.size() - tail - head};
}

// A column's text as a row shows it: the change with the text around it, on one line, as the
// find window shows a match; the start of the text when nothing in it changes.
QString aroundChange(const AdventureReplace::Change& c, bool after)
{
    const QString& text = after ? c.after : c.before;
    const Span span = changedSpan(c.before, c.after);
    if (span.before == 0 && span.after == 0)
        return oneLine(text);
    qsizetype shownAt = 0;
    return AdventureSearch::contextOf(text, span.at, qMin(after ? span.after : span.before, MostChangeShown), &shownAt);
}

// A row shows its change: the text after, or why it cannot be made, and a tick box only
// when it can.
void showChange(QTreeWidgetItem* item, const AdventureReplace::Change& c)
{
    item->setText(ColAfter, c.refused.isEmpty() ? aroundChange(c, true) : QStringLiteral("(%1)").arg(c.refused));
    item->setToolTip(ColAfter, c.refused.isEmpty() ? shortened(c.after) : c.refused);
    if (c.refused.isEmpty()) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(ColKind, Qt::Checked);
    } else {
        item->setData(ColKind, Qt::CheckStateRole, QVariant());
        item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    }
}

QString english(qsizetype n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(n));
}
} // namespace

frmReplace::frmReplace(const QList<AdventureReplace::Change>& changes, const QList<AdventureReplace::Word>& words,
                       QWidget* parent)
    : QDialog(parent), m_changes(changes), m_words(words)
{
    setWindowTitle(QStringLiteral("Replace"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/find-replace.html"));
    // Wide enough for the text around a change, before and after, side by side.
    resize(980, 420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The changes to make; only the ticked ones are written:"), this));
    // The list is bounded; the changes past it are made too, and this line says so.
    const qsizetype shown = qMin(m_changes.size(), AdventureSearch::MostShown);
    for (qsizetype i = shown; i < m_changes.size(); ++i)
        (m_changes[i].refused.isEmpty() ? m_beyond : m_beyondRefused) += 1;
    lblMore = new QLabel(this);
    lblMore->setObjectName(QStringLiteral("lblMore"));
    lblMore->setWordWrap(true);
    if (shown < m_changes.size()) {
        const QString head = QStringLiteral("The first %1 of %2 changes are shown; ").arg(english(shown), english(m_changes.size()));
        lblMore->setText(m_beyondRefused == 0
                             ? head + QStringLiteral("the other %1 will be made too.").arg(english(m_beyond))
                             : head + QStringLiteral("of the other %1, the %2 that can be made will be made too.")
                                          .arg(english(m_changes.size() - shown), english(m_beyond)));
    }
    lblMore->setVisible(shown < m_changes.size());
    layout->addWidget(lblMore);

    lstChanges = new QTreeWidget(this);
    lstChanges->setObjectName(QStringLiteral("lstChanges"));
    lstChanges->setRootIsDecorated(false);
    lstChanges->setUniformRowHeights(true);
    lstChanges->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("No"), QStringLiteral("Field"),
                                 QStringLiteral("Before"), QStringLiteral("After")});
    QList<QTreeWidgetItem*> items;
    items.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i) {
        const AdventureReplace::Change& c = m_changes[i];
        // The field as its editor labels it, as the find window names it.
        auto* item = new QTreeWidgetItem({c.kind, c.number, FieldLabels::name(c.table, c.column), aroundChange(c, false)});
        item->setData(ColKind, RoleIndex, qint64(i));
        item->setToolTip(ColBefore, shortened(c.before));
        showChange(item, c);
        items << item;
    }
    lstChanges->addTopLevelItems(items);
    for (int c = ColKind; c < ColBefore; ++c)
        lstChanges->resizeColumnToContents(c);
    lstChanges->setColumnWidth(ColBefore, 390);
    layout->addWidget(lstChanges);

    auto* buttons = new QHBoxLayout;
    lblCount = new QLabel(this);
    buttons->addWidget(lblCount);
    buttons->addStretch();
    cmdReplace = new QPushButton(QStringLiteral("&Replace"), this);
    cmdReplace->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(cmdReplace);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdReplace, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstChanges, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        const qint64 i = item->data(ColKind, RoleIndex).toLongLong();
        if (m_changes[i].table == QLatin1String("Words"))
            rejudgeWords();
        showCount();
    });
    showCount();
}

void frmReplace::rejudgeWords()
{
    QList<bool> chosen(m_changes.size(), true);
    for (int i = 0; i < lstChanges->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstChanges->topLevelItem(i);
        chosen[item->data(ColKind, RoleIndex).toLongLong()] = item->checkState(ColKind) == Qt::Checked;
    }
    const QList<AdventureReplace::Change> before = m_changes;
    AdventureReplace::judgeWords(m_changes, m_words, chosen);
    const QSignalBlocker quiet(lstChanges);
    for (int i = 0; i < lstChanges->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstChanges->topLevelItem(i);
        const qint64 at = item->data(ColKind, RoleIndex).toLongLong();
        if (m_changes[at].refused != before[at].refused)
            showChange(item, m_changes[at]);
    }
    m_beyond = m_beyondRefused = 0;
    for (qsizetype i = lstChanges->topLevelItemCount(); i < m_changes.size(); ++i)
        (m_changes[i].refused.isEmpty() ? m_beyond : m_beyondRefused) += 1;
}

QList<AdventureReplace::Change> frmReplace::ticked() const
{
    QList<AdventureReplace::Change> out;
    for (int i = 0; i < lstChanges->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstChanges->topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(ColKind) == Qt::Checked)
            out << m_changes[item->data(ColKind, RoleIndex).toLongLong()];
    }
    for (qsizetype i = lstChanges->topLevelItemCount(); i < m_changes.size(); ++i)
        if (m_changes[i].refused.isEmpty())
            out << m_changes[i];
    return out;
}

void frmReplace::showCount()
{
    const qsizetype chosen = ticked().size() - m_beyond;
    const qsizetype shown = lstChanges->topLevelItemCount();
    lblCount->setText(m_beyond + m_beyondRefused == 0
                          ? QStringLiteral("%1 of %2 change(s) ticked").arg(chosen).arg(m_changes.size())
                          : QStringLiteral("%1 of the %2 shown ticked, and %3 not shown")
                                .arg(english(chosen), english(shown), english(m_beyond)));
    cmdReplace->setEnabled(chosen + m_beyond > 0);
}
