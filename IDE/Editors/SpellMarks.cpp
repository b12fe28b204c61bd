#include "IDE/Editors/SpellMarks.h"

#include "Common/StepRunner.h"
#include "IDE/AdventureSpelling.h"
#include "Platform/Prompts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>

namespace {

using Spelling::Range;

const QTextCharFormat& underline()
{
    static const QTextCharFormat format = [] {
        QTextCharFormat f;
        f.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        f.setUnderlineColor(Qt::red);
        return f;
    }();
    return format;
}

// A misspelt word of a box's text: where it begins in the whole text, and the word.
struct Word {
    qsizetype start = -1;
    QString text;
    bool found() const { return start >= 0; }
};

class Marker;

class Highlighter final : public QSyntaxHighlighter {
public:
    Highlighter(QTextDocument* document, Marker* marker) : QSyntaxHighlighter(document), m_marker(marker) {}

protected:
    void highlightBlock(const QString& text) override;

private:
    QPointer<Marker> m_marker;
};

// The marking of one box; a child of the box.
class Marker final : public QObject {
    Q_OBJECT
public:
    Marker(QWidget* box, SpellMarks::Adventure adventure, SpellMarks::KeepWord keepWord)
        : QObject(box), keepWord(std::move(keepWord)), m_adventure(std::move(adventure))
    {
        memo = qobject_cast<QPlainTextEdit*>(box);
        line = qobject_cast<QLineEdit*>(box);
        if (memo) {
            // The document owns its highlighter, as QSyntaxHighlighter expects.
            highlighter = new Highlighter(memo->document(), this);
            memo->installEventFilter(this);
            // A click's context menu reaches the box's viewport; the menu key's, the box.
            memo->viewport()->installEventFilter(this);
        } else if (line) {
            connect(line, &QLineEdit::textChanged, this, &Marker::markLine);
            line->installEventFilter(this);
        }
        connect(&AdventureSpelling::instance(), &AdventureSpelling::changed, this, [this](const Connection* cn) {
            const ConnectionPtr mine = connection();
            if (mine && mine.get() == cn)
                remark();
        });
    }

    ConnectionPtr connection() const { return m_adventure ? m_adventure() : nullptr; }
    const SpellMarks::KeepWord keepWord;

    bool leftUnmarked() const { return m_unmarked && m_unmarked(); }

    void setUnmarked(SpellMarks::Unmarked unmarked)
    {
        m_unmarked = std::move(unmarked);
        m_left = leftUnmarked();
        if (memo)
            connect(memo->document(), &QTextDocument::contentsChanged, this, &Marker::followUnmarked,
                    Qt::UniqueConnection);
        remark();
    }

    // The highlighter marks again only the changed line; a text that has just come to be left
    // unmarked, or no longer is, takes its marks off or back everywhere.
    void followUnmarked()
    {
        const bool left = leftUnmarked();
        if (left == m_left)
            return;
        m_left = left;
        remark();
    }

    // The checker to mark with; nullptr when nothing is to be marked.
    Spelling::Checker* checker()
    {
        const ConnectionPtr cn = connection();
        if (!cn)
            return nullptr;
        Spelling::Checker* found = nullptr;
        StepRunner::quietly("the marks are a courtesy: without them the text stays as typed, and Verify lists "
                            "the words",
                            [&] {
                                // The adventure's words are read again once for each box opened on
                                // it: its vocabulary may have grown since the checker was loaded.
                                AdventureSpelling& shared = AdventureSpelling::instance();
                                found = m_read.lock() == cn ? shared.checker(cn) : shared.checkerWithFreshWords(cn);
                                m_read = cn;
                            });
        return found && found->ready() ? found : nullptr;
    }

    // Why nothing is marked in this box, for its tooltip and menu; empty while it is marked.
    QString offText() const
    {
        if (line && (line->isReadOnly() || line->echoMode() != QLineEdit::Normal))
            return {};
        QString off;
        StepRunner::quietly("a courtesy: without it the box only lacks its marks, as it would anyway",
                            [&] { off = AdventureSpelling::instance().offText(connection()); });
        return off;
    }

    // The misspelt word at a character position of the box's text.
    Word wordAt(int position)
    {
        Spelling::Checker* c = leftUnmarked() ? nullptr : checker();
        if (!c)
            return {};
        QString text;
        qsizetype offset = 0;
        if (memo) {
            const QTextBlock block = memo->document()->findBlock(position);
            if (!block.isValid())
                return {};
            text = block.text();
            offset = block.position();
        } else if (line) {
            text = line->text();
        }
        const qsizetype at = position - offset;
        for (const Range& r : c->misspelt(text))
            if (r.start <= at && at <= r.start + r.length)
                return {offset + r.start, text.mid(r.start, r.length)};
        return {};
    }

    void remark()
    {
        if (memo && highlighter) {
            // Marking again changes no text: the editor must not take it for an edit.
            const QSignalBlocker quiet(memo);
            highlighter->rehighlight();
        } else if (line) {
            markLine();
        }
    }

    void markLine()
    {
        if (!line || m_composing)
            return;
        Spelling::Checker* c = line->isReadOnly() || line->echoMode() != QLineEdit::Normal || leftUnmarked() ? nullptr : checker();
        lineMarks = c ? c->misspelt(line->text()) : QList<Range>{};
        // A line box takes formats of its text only as an input method gives them, placed
        // from its cursor; an event with nothing to type changes nothing else.
        QList<QInputMethodEvent::Attribute> formats;
        const int cursor = line->cursorPosition();
        for (const Range& r : std::as_const(lineMarks))
            formats << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, int(r.start) - cursor, int(r.length),
                                                    underline());
        QInputMethodEvent event(QString(), formats);
        m_sending = true;
        QCoreApplication::sendEvent(line, &event);
        m_sending = false;
    }

    QPlainTextEdit* memo = nullptr;
    QLineEdit* line = nullptr;
    Highlighter* highlighter = nullptr;
    QList<Range> lineMarks;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            showMenu(static_cast<QContextMenuEvent*>(event), watched);
            return true;
        }
        if (event->type() == QEvent::ToolTip && showOffTip(static_cast<QHelpEvent*>(event)))
            return true;
        if (line && watched == line && event->type() == QEvent::InputMethod && !m_sending) {
            // The input method's own formats stand while it composes; its end puts the
            // marks back once the box has taken what it typed.
            m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
            if (!m_composing)
                QMetaObject::invokeMethod(this, &Marker::markLine, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The box's tooltip says that its spelling is off, and why; false while it is marked.
    bool showOffTip(const QHelpEvent* event)
    {
        const QString off = offText();
        if (off.isEmpty())
            return false;
        auto* box = static_cast<QWidget*>(parent());
        const QString own = box->toolTip();
        QToolTip::showText(event->globalPos(), own.isEmpty() ? off : own + u'\n' + off, box);
        return true;
    }

    void showMenu(const QContextMenuEvent* event, QObject* watched)
    {
        const bool mouse = event->reason() == QContextMenuEvent::Mouse;
        int position = 0;
        if (memo) {
            const QPoint at = watched == memo ? memo->viewport()->mapFrom(memo, event->pos()) : event->pos();
            position = mouse ? memo->cursorForPosition(at).position() : memo->textCursor().position();
        } else if (line) {
            position = mouse ? line->cursorPositionAt(event->pos()) : line->cursorPosition();
        }
        QMenu* menu = SpellMarks::menuFor(static_cast<QWidget*>(parent()), position);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

    SpellMarks::Adventure m_adventure;
    SpellMarks::Unmarked m_unmarked;
    bool m_left = false; // what m_unmarked said when last asked
    std::weak_ptr<Connection> m_read; // the adventure whose words were read for this box
    bool m_sending = false;
    bool m_composing = false;
};

void Highlighter::highlightBlock(const QString& text)
{
    Spelling::Checker* c = m_marker && !m_marker->leftUnmarked() ? m_marker->checker() : nullptr;
    if (!c)
        return;
    for (const Range& r : c->misspelt(text))
        setFormat(int(r.start), int(r.length), underline());
}

Marker* markerOf(const QWidget* box)
{
    return box ? box->findChild<Marker*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void replaceWord(QWidget* box, const Word& word, const QString& replacement)
{
    // The text cannot change while the menu is up; should it have, nothing is replaced.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) {
        QTextCursor c(memo->document());
        c.setPosition(int(word.start));
        c.setPosition(int(word.start + word.text.size()), QTextCursor::KeepAnchor);
        if (c.selectedText() != word.text)
            return;
        c.beginEditBlock();
        c.insertText(replacement);
        c.endEditBlock();
        memo->setTextCursor(c);
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
        if (QStringView(line->text()).mid(word.start, word.text.size()) != word.text)
            return;
        line->setSelection(int(word.start), int(word.text.size()));
        line->insert(replacement);
    }
}

void addToAdventure(QWidget* box, const QString& word)
{
    const Marker* marker = markerOf(box);
    if (!marker)
        return;
    const Prompts::OwnerScope boxes(box->window());
    if (marker->keepWord) {
        // The window stores it with its changes; until then it is accepted as ignored.
        StepRunner::once(QStringLiteral("AddToAdventureWords"),
                         [&] { AdventureSpelling::instance().ignore(marker->connection(), word); });
        marker->keepWord(word);
        return;
    }
    Result<Spelling::AddOutcome> added;
    if (!StepRunner::once(QStringLiteral("AddToAdventureWords"), false, [&] {
            added = AdventureSpelling::instance().addWord(marker->connection(), word);
            return true;
        }))
        return;
    // A word the dictionary has already is no failure: the checker knows it now.
    if (!added.ok() && added.outcome != Spelling::AddOutcome::AlreadyAdded)
        Prompts::msgBox(added.reason, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Taleweave IDE"));
}

void ignoreWord(QWidget* box, const QString& word)
{
    const Marker* marker = markerOf(box);
    if (!marker)
        return;
    const Prompts::OwnerScope boxes(box->window());
    StepRunner::once(QStringLiteral("IgnoreWord"), [&] { AdventureSpelling::instance().ignore(marker->connection(), word); });
}

// Says at the top of a box's menu why its spelling is off: no suggestions will come.
void addOffLine(QMenu* menu, const QString& off)
{
    if (off.isEmpty())
        return;
    QAction* first = menu->actions().value(0);
    auto* line = new QAction(off, menu);
    line->setObjectName(QStringLiteral("mnuSpellingOff"));
    line->setEnabled(false);
    menu->insertAction(first, line);
    if (first)
        menu->insertSeparator(first);
}

} // namespace

namespace SpellMarks {

void attach(QWidget* box, Adventure adventure, KeepWord keepWord)
{
    if (box && !markerOf(box) && (qobject_cast<QPlainTextEdit*>(box) || qobject_cast<QLineEdit*>(box)))
        new Marker(box, std::move(adventure), std::move(keepWord));
}

void leaveUnmarkedWhile(QWidget* box, Unmarked unmarked)
{
    if (Marker* marker = markerOf(box))
        marker->setUnmarked(std::move(unmarked));
}

QMenu* menuFor(QWidget* box, int position)
{
    QMenu* menu = nullptr;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        menu = memo->createStandardContextMenu();
    else if (auto* line = qobject_cast<QLineEdit*>(box))
        menu = line->createStandardContextMenu();
    else
        menu = new QMenu(box);
    Marker* marker = markerOf(box);
    if (marker)
        addOffLine(menu, marker->offText());
    const Word word = marker ? marker->wordAt(position) : Word{};
    if (!word.found())
        return menu;
    Spelling::Checker* checker = marker->checker();
    const QStringList suggestions = checker ? checker->suggestions(word.text) : QStringList{};

    QAction* first = menu->actions().value(0);
    for (const QString& s : suggestions) {
        auto* a = new QAction(QString(s).replace(u'&', QStringLiteral("&&")), menu);
        a->setObjectName(QStringLiteral("mnuSpellSuggestion"));
        QFont bold = a->font();
        bold.setBold(true);
        a->setFont(bold);
        QObject::connect(a, &QAction::triggered, box, [box, word, s] { replaceWord(box, word, s); });
        menu->insertAction(first, a);
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(QStringLiteral("(No suggestions)"), menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    menu->insertSeparator(first);
    auto* add = new QAction(QStringLiteral("&Add to Adventure's Words"), menu);
    add->setObjectName(QStringLiteral("mnuAddToAdventureWords"));
    QObject::connect(add, &QAction::triggered, box, [box, w = word.text] { addToAdventure(box, w); });
    menu->insertAction(first, add);
    auto* ignore = new QAction(QStringLiteral("&Ignore"), menu);
    ignore->setObjectName(QStringLiteral("mnuIgnoreWord"));
    QObject::connect(ignore, &QAction::triggered, box, [box, w = word.text] { ignoreWord(box, w); });
    menu->insertAction(first, ignore);
    if (first)
        menu->insertSeparator(first);
    return menu;
}

QList<Spelling::Range> marked(const QWidget* box)
{
    QList<Range> out;
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box)) {
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            for (const QTextLayout::FormatRange& f : b.layout()->formats())
                if (f.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                    out.append({b.position() + f.start, f.length});
    } else if (const Marker* marker = markerOf(box)) {
        out = marker->lineMarks;
    }
    return out;
}

} // namespace SpellMarks

#include "SpellMarks.moc"
