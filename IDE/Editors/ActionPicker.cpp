/*
 * Builds the keyword picker's controls on the editor by hand, at places given in twips, and wires
 * them. Add appends the chosen keyword to the action text. The tip button reads a highlighted
 * keyword and number and looks up the row they name through tipSource. Any edit of the action box,
 * or a click in it, clears the tip. F1 is taken over from the editor to open the manual at the
 * keyword at hand. Handlers run their steps under StepRunner, which skips a later step when an
 * earlier one fails.
 */
#include "IDE/Editors/ActionPicker.h"

#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "Core/Numbers.h"
#include "IDE/Editors/EditorFrame.h"
#include "IDE/EditorNumbers.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace {

// Layout values are twips, and 15 of them make a pixel, so 1260 twips place a control at 84
// pixels.
constexpr int TwipsPerPixel = 15;

QRect pixels(const QRect& twips)
{
    return {twips.x() / TwipsPerPixel, twips.y() / TwipsPerPixel, twips.width() / TwipsPerPixel,
            twips.height() / TwipsPerPixel};
}

} // namespace

// The text is measured wrapped in the label's width with room for any height. The font then steps
// down by a quarter point until both width and height fit or 6 points is reached. The label keeps
// the last size tried, even one that still overflows.
void ActionPicker::fitText(QLabel* label)
{
    // Where Tahoma is missing, a wider stand-in could clip the text: it shrinks to its place.
    QFont f = label->font();
    const auto fits = [&] {
        const QFontMetrics m(f);
        const QRect need = m.boundingRect(QRect(0, 0, label->width(), 10000),
                                          int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0),
                                          label->text());
        return need.width() <= label->width() && need.height() <= label->height();
    };
    while (!fits() && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    label->setFont(f);
}

ActionPicker::ActionPicker(EditorFrame& editor, const QString& tipLabelName, const QRect& tipLabelTwips)
    : QObject(&editor), m_editor(editor)
{
    cmbAction = new QComboBox(&editor);
    cmbAction->setObjectName(QStringLiteral("cmbAction"));
    // Editable so a keyword can be typed. NoInsert keeps typed text out of the list, and without a
    // completer typing does not fill in a matching item.
    cmbAction->setEditable(true);
    cmbAction->setInsertPolicy(QComboBox::NoInsert);
    cmbAction->setCompleter(nullptr);
    cmbAction->setMaxVisibleItems(16);
    // A keyword is picked here and only its Add puts it in the record.
    EditorFrame::notPartOfRecord(cmbAction);
    cmbAction->setGeometry(pixels({1260, 1680, 1335, 315}));

    cmdAdd = new QPushButton(QStringLiteral("&Add to Actions"), &editor);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setAutoDefault(false);
    cmdAdd->setGeometry(pixels({2880, 1680, 1215, 375}));

    lblTip = new QLabel(QStringLiteral("TIP: Either type direct into the actions box or select the action from the "
                                       "list and press the Add button"),
                        &editor);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setWordWrap(true);
    lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTip->setGeometry(pixels({4200, 1680, 3735, 375}));
    fitText(lblTip);

    txtActions = new QPlainTextEdit(&editor);
    txtActions->setObjectName(QStringLiteral("txtActions"));
    txtActions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtActions->setTabChangesFocus(true);
    txtActions->setGeometry(pixels({1260, 2160, 6375, 2295}));
    // Mouse events reach the text through its viewport, so the filter sits there. Each release
    // clears the tip through txtActions_Click.
    txtActions->viewport()->installEventFilter(this);

    cmdTip = new QPushButton(&editor);
    cmdTip->setObjectName(QStringLiteral("cmdTip"));
    cmdTip->setAutoDefault(false);
    cmdTip->setIcon(editor.style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    cmdTip->setToolTip(QStringLiteral("Highlight Action and Number to Show What This Is"));
    cmdTip->setGeometry(pixels({7800, 2160, 375, 375}));
    // The highlight stays in the box while the button is pressed.
    cmdTip->setFocusPolicy(Qt::TabFocus);

    tipLabel = new QLabel(&editor);
    // The tip label's name and place are the editor's. The More link stands level with it at the
    // left edge.
    tipLabel->setObjectName(tipLabelName);
    tipLabel->setWordWrap(true);
    tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tipLabel->setGeometry(pixels(tipLabelTwips));

    lblTipMore = new QLabel(&editor);
    lblTipMore->setObjectName(QStringLiteral("lblTipMore"));
    lblTipMore->setTextFormat(Qt::RichText);
    lblTipMore->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblTipMore->setGeometry(pixels({60, tipLabelTwips.y(), 1140, 240}));
    lblTipMore->hide();
    // The link's target is the "kw-" id that FindTip writes.
    connect(lblTipMore, &QLabel::linkActivated, this, [this](const QString& id) {
        HelpWindow::showIdentifier(id, QStringLiteral("reference/actions.html"), &m_editor);
    });

    connect(cmdAdd, &QPushButton::clicked, this, &ActionPicker::cmdAdd_Click);
    connect(cmdTip, &QPushButton::clicked, this, &ActionPicker::cmdTip_Click);
    connect(txtActions, &QPlainTextEdit::textChanged, this, &ActionPicker::txtActions_Change);

    // F1: the manual's entry of the keyword at hand, else the editor's section. The editor's
    // own F1 is taken over: two keys on F1 in one window would leave both unanswered.
    QShortcut* help = editor.helpKey;
    // Dropping every connection of the editor's help shortcut leaves showHelp as its only answer.
    // An editor without a help page gets an F1 shortcut of its own.
    if (help)
        disconnect(help, &QShortcut::activated, nullptr, nullptr);
    else {
        help = new QShortcut(QKeySequence(Qt::Key_F1), &editor);
        help->setObjectName(QStringLiteral("helpShortcut"));
    }
    connect(help, &QShortcut::activated, this, &ActionPicker::showHelp);
}

// The word runs both ways from the clamped position over letters only, so digits and blanks end
// it. In "goto 12", position 2 or 4 gives "goto", and position 5 gives an empty string because
// neither the blank before it nor the 1 after it is a letter.
QString ActionPicker::wordAt(const QString& text, int position)
{
    position = qBound(0, position, int(text.size()));
    int start = position;
    while (start > 0 && text.at(start - 1).isLetter())
        --start;
    int end = position;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    return text.mid(start, end - start);
}

QString ActionPicker::keywordAtHand() const
{
    // The keyword picked in the list while the list has the focus, else the word at the cursor
    // of the actions box.
    const QWidget* focus = m_editor.focusWidget();
    // isAncestorOf covers the combo's own line edit, which holds the focus while the author types
    // in the list.
    if (focus && (focus == cmbAction || cmbAction->isAncestorOf(focus)))
        return cmbAction->currentText().trimmed().toLower();
    return wordAt(txtActions->toPlainText(), txtActions->textCursor().position()).toLower();
}

void ActionPicker::showHelp()
{
    const QString word = keywordAtHand();
    const QString page = m_editor.traits().helpPage;
    // With no keyword at hand an empty id is passed. The editor's help page is used where it has
    // one, else the actions reference.
    HelpWindow::showIdentifier(word.isEmpty() ? QString() : QStringLiteral("kw-") + word,
                               page.isEmpty() ? QStringLiteral("reference/actions.html") : page, &m_editor);
}

QStringList ActionPicker::keywords()
{
    // The first item is a blank, not a keyword, and tipSource gives it no tip.
    return {QStringLiteral(" "),       QStringLiteral("ok"),      QStringLiteral("absent"), QStringLiteral("present"),
            QStringLiteral("carried"), QStringLiteral("notcarr"), QStringLiteral("at"),     QStringLiteral("notat"),
            QStringLiteral("isat"),    QStringLiteral("worn"),    QStringLiteral("notworn"), QStringLiteral("atgt"),
            QStringLiteral("atlt"),    QStringLiteral("chance"),  QStringLiteral("zero"),   QStringLiteral("notzero"),
            QStringLiteral("eq"),      QStringLiteral("gt"),      QStringLiteral("lt"),     QStringLiteral("quit"),
            QStringLiteral("done"),    QStringLiteral("end"),     QStringLiteral("turns"),  QStringLiteral("anykey"),
            QStringLiteral("goto"),    QStringLiteral("message"), QStringLiteral("get"),    QStringLiteral("wear"),
            QStringLiteral("drop"),    QStringLiteral("destroy"), QStringLiteral("create"), QStringLiteral("swap"),
            QStringLiteral("set"),     QStringLiteral("clear"),   QStringLiteral("plus"),   QStringLiteral("minus"),
            QStringLiteral("let"),     QStringLiteral("beep")};
}

ActionPicker::TipSource ActionPicker::tipSource(const QString& keyword)
{
    // These lists hold lower-case keywords and FindTip lowers the typed one, so "GOTO 3" finds the
    // location. Objects show their whole description, while locations and messages show their
    // first 75 characters.
    static const QStringList objects{QStringLiteral("worn"),    QStringLiteral("notworn"), QStringLiteral("carried"),
                                     QStringLiteral("notcarr"), QStringLiteral("remove"),  QStringLiteral("wear"),
                                     QStringLiteral("drop"),    QStringLiteral("get"),     QStringLiteral("create"),
                                     QStringLiteral("destroy"), QStringLiteral("present"), QStringLiteral("absent")};
    static const QStringList locations{QStringLiteral("at"), QStringLiteral("notat"), QStringLiteral("goto")};
    if (objects.contains(keyword))
        return {QStringLiteral("Objects"), QStringLiteral("obj_id"), QStringLiteral("obj_desc"), 0};
    if (locations.contains(keyword))
        return {QStringLiteral("Locations"), QStringLiteral("loc_id"), QStringLiteral("loc_desc"), 75};
    if (keyword == QLatin1String("message"))
        return {QStringLiteral("Messages"), QStringLiteral("msg_id"), QStringLiteral("msg_text"), 75};
    return {};
}

QString ActionPicker::actionsText() const
{
    return EditorFrame::memoText(txtActions);
}

void ActionPicker::setActionsText(const QString& text)
{
    EditorFrame::setMemoText(txtActions, text);
}

void ActionPicker::FillActions()
{
    StepRunner steps(QStringLiteral("FillActions"));
    // Items are added only after the clear has gone through, so a failed clear adds nothing on top
    // of the old items.
    if (!steps.run([&] { cmbAction->clear(); }))
        return;
    steps.run([&] { cmbAction->addItems(keywords()); });
}

void ActionPicker::cmdAdd_Click()
{
    StepRunner steps(QStringLiteral("cmdAdd_Click"));
    if (!steps.run([&] {
            const QString t = actionsText();
            const QString k = cmbAction->currentText();
            // A blank goes before the keyword unless the text already ends in one, and a blank
            // follows it in both cases. For example, "get 3" with drop gives "get 3 drop ", and
            // the next Add puts no second blank in front.
            setActionsText(t.endsWith(u' ') ? t + k + u' ' : t + u' ' + k + u' ');
            txtActions->moveCursor(QTextCursor::End);
        }))
        return;
    // Focus returns to the action box only when the text was set.
    steps.run([&] { txtActions->setFocus(); });
}

void ActionPicker::cmdTip_Click()
{
    StepRunner steps(QStringLiteral("cmdTip_Click"));
    // The old tip goes first, so a selection that shows nothing leaves the tip empty.
    if (!steps.run([&] { clearTip(); }))
        return;
    QString s;
    if (!steps.run([&] {
            // selectedText marks line breaks with the paragraph separator. storedBreaks turns them
            // into CR LF before trimBlanks runs.
            s = trimBlanks(EditorFrame::storedBreaks(txtActions->textCursor().selectedText()));
        }))
        return;
    if (s.isEmpty())
        return;
    steps.run([&] { FindTip(s, m_editor.connection()); });
}

void ActionPicker::FindTip(const QString& s, const ConnectionPtr& cn)
{
    StepRunner::once(QStringLiteral("FindTip"), [&] {
        // A selection without a blank, such as a lone keyword, shows no tip.
        const qsizetype blank = s.indexOf(u' ');
        if (blank < 0)
            return;
        const QString keyword = s.left(blank).toLower();
        // The number is read, and its range checked, before the keyword is classified.
        const qint16 number = Numbers::toShort(EditorNumbers::typedNumber(QStringView(s).mid(blank + 1)));
        const TipSource source = tipSource(keyword);
        if (source.table.isEmpty())
            return;
        if (!cn || !cn->isOpen())
            throw VbError::objectClosed();
        // Table and column names come from tipSource's fixed lists, and only the number is bound.
        // "goto 12" selects the location whose loc_id is 12 and shows the first 75 characters of
        // its loc_desc.
        Recordset rs = cn->OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(source.table, source.idColumn), {int(number)});
        // When there is no such row, the tip stays empty as cleared before.
        if (rs.isEOF())
            return;
        const QVariant shown = rs.value(source.shownColumn);
        // A null in the shown column throws, so no tip is shown for that row.
        if (shown.isNull())
            throw VbError::invalidUseOfNull();
        const QString text = shown.toString();
        tipLabel->setText(source.shownLength > 0 ? text.left(source.shownLength) : text);
        // The keyword is one of the picker's own, so it goes into the link as it is.
        lblTipMore->setText(QStringLiteral("<a href=\"kw-%1\">More...</a>").arg(keyword));
        lblTipMore->setToolTip(QStringLiteral("What %1 does, in the manual").arg(keyword));
        lblTipMore->show();
    });
}

void ActionPicker::txtActions_Change()
{
    // Any change to the text clears the tip, including one made by Add or setActionsText.
    StepRunner::once(QStringLiteral("txtActions_Change"), [&] { clearTip(); });
}

void ActionPicker::txtActions_Click()
{
    StepRunner::once(QStringLiteral("txtActions_Click"), [&] { clearTip(); });
}

void ActionPicker::clearTip()
{
    tipLabel->setText(QString());
    lblTipMore->hide();
}

bool ActionPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The event goes on to the box afterwards, so the click still places the cursor.
    if (watched == txtActions->viewport() && event->type() == QEvent::MouseButtonRelease)
        txtActions_Click();
    return QObject::eventFilter(watched, event);
}
