/*
 * Shows the session's whole text in a read-only box and keeps it in step as the session's
 * listener: an append goes on at the end, a chop takes trailing paragraph ends off, and a rollback
 * draws the whole text again. The constructor fills the box before it registers, and the
 * destructor unregisters, so every change the window receives applies on top of what it already
 * shows. Find searches from the selection and goes round once to the other end.
 */
#include "Engine/Ui/frmStorySoFar.h"

#include "Platform/QtText.h"
#include "Platform/Widgets/EscapeCloses.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

frmStorySoFar::frmStorySoFar(SessionText& session, QWidget* parent) : QWidget(parent, Qt::Window), m_session(session)
{
    // Closing by the Close button or by Escape deletes the window, and the destructor then removes
    // it from the session's listeners.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmStorySoFar"));
    setWindowTitle(caption());

    txtStory = new QPlainTextEdit(this);
    txtStory->setObjectName(QStringLiteral("txtStory"));
    txtStory->setReadOnly(true);
    // Read-only, yet the reader can move through it with the keys and select.
    txtStory->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtStory->setAccessibleName(caption());

    auto* label = new QLabel(QStringLiteral("F&ind:"), this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setAccessibleName(QStringLiteral("Find"));
    label->setBuddy(txtFind);
    cmdFindNext = new QPushButton(QStringLiteral("Find &Next"), this);
    cmdFindNext->setObjectName(QStringLiteral("cmdFindNext"));
    cmdFindPrevious = new QPushButton(QStringLiteral("Find &Previous"), this);
    cmdFindPrevious->setObjectName(QStringLiteral("cmdFindPrevious"));
    lblFound = new QLabel(this);
    lblFound->setObjectName(QStringLiteral("lblFound"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(label);
    findRow->addWidget(txtFind, 1);
    findRow->addWidget(cmdFindNext);
    findRow->addWidget(cmdFindPrevious);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblFound, 1);
    bottom->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addLayout(findRow);
    column->addWidget(txtStory, 1);
    column->addLayout(bottom);

    connect(cmdFindNext, &QPushButton::clicked, this, &frmStorySoFar::findNext);
    connect(cmdFindPrevious, &QPushButton::clicked, this, &frmStorySoFar::findPrevious);
    connect(txtFind, &QLineEdit::returnPressed, this, &frmStorySoFar::findNext);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    resize(560, 420);
    // The text is shown as it stands before the window listens; each later change then arrives on
    // top of it.
    showWhole(Core::toQString(session.text()));
    session.addListener(this);
}

frmStorySoFar::~frmStorySoFar()
{
    m_session.removeListener(this);
}

void frmStorySoFar::showWhole(const QString& whole)
{
    txtStory->setPlainText(Core::toQString(SessionText::plainLines(whole)));
    // The newest text is the end of the session, so the view starts there.
    txtStory->moveCursor(QTextCursor::End);
    txtStory->ensureCursorVisible();
}

bool frmStorySoFar::findNext()
{
    return find(false);
}

bool frmStorySoFar::findPrevious()
{
    return find(true);
}

bool frmStorySoFar::find(bool backward)
{
    const QString text = txtFind->text();
    lblFound->clear();
    if (text.isEmpty())
        return false;
    // Empty flags search forward; neither search matches case.
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (txtStory->find(text, flags))
        return true;
    // Round from the other end; the selection stays where it was when the text is nowhere.
    const QTextCursor before = txtStory->textCursor();
    txtStory->moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
    if (txtStory->find(text, flags))
        return true;
    txtStory->setTextCursor(before);
    lblFound->setText(QStringLiteral("\"%1\" was not found.").arg(text));
    return false;
}

void frmStorySoFar::sessionAppended(Core::TextView addedText)
{
    const QStringView added(addedText.data(), addedText.size());
    QScrollBar* bar = txtStory->verticalScrollBar();
    // Read before the insert: only a reader already at the bottom is carried along, and one
    // reading further up stays where they are.
    const bool atEnd = bar->value() == bar->maximum();
    // A cursor of its own inserts at the end without moving the reader's cursor or selection.
    QTextCursor c(txtStory->document());
    c.movePosition(QTextCursor::End);
    c.insertText(Core::toQString(SessionText::plainLines(added)));
    if (atEnd)
        bar->setValue(bar->maximum());
}

void frmStorySoFar::sessionChopped(Core::TextView removedText)
{
    const QStringView removed(removedText.data(), removedText.size());
    // Only line breaks go, each a paragraph end in the box.
    qsizetype n = SessionText::plainLines(removed).size();
    QTextDocument* doc = txtStory->document();
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    // Stops early at the start of the box or at a character that is no paragraph end, so visible
    // text is never selected; KeepAnchor widens the selection leftward from the end.
    while (n-- > 0 && c.position() > 0 && doc->characterAt(c.position() - 1) == QChar::ParagraphSeparator)
        c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void frmStorySoFar::sessionRolledBack(const Core::Text& wholeText)
{
    const QStringView whole(wholeText.data(), wholeText.size());
    showWhole(whole.toString());
}

void frmStorySoFar::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window; every other key takes the usual path.
    if (!EscapeCloses::closeOnEscape(*this, event))
        QWidget::keyPressEvent(event);
}
