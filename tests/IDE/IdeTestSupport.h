#pragma once
// Shared steps of the main-window tests.

#include "IDE/RecordsetModel.h"
#include "IDE/frmMain2.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/SeededAdventure.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <optional>

namespace IdeTest {

using TestSupport::seededAdventure;

// Opens an adventure the way a recent-file item does.
inline void openThroughRecent(frmMain2& w, const QString& path)
{
    w.AddRecent(path, false, w.iNextMRU);
    w.mruItem(w.iNextMRU == 1 ? 3 : w.iNextMRU - 1)->trigger();
}

inline QTreeWidgetItem* kindNode(frmMain2& w, int kind)
{
    QTreeWidgetItem* root = w.catalogTree()->topLevelItem(0);
    return kind == 0 ? root : root->child(kind - 1);
}

// Queues the author's typing in the next password prompt: the text, then Enter.
inline void typePassword(Prompts::ScriptedPrompts& prompts, const QString& typed)
{
    prompts.queueAct([typed](QDialog& d) {
        auto* box = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
    });
}

// Chooses a kind in the tree, as a click on its node does.
inline void chooseKind(frmMain2& w, int kind)
{
    // A new current node runs the click's work by itself; the current one is clicked again.
    QTreeWidgetItem* node = kindNode(w, kind);
    if (w.catalogTree()->currentItem() == node)
        w.tvwCatalog_NodeClick(node);
    else
        w.catalogTree()->setCurrentItem(node);
}

// Opens the kind's editor from the main window: on the row whose rowid is `rowid`, or for a
// new row without one. The editor registered for the kind afterwards (nullptr: none).
template <typename Editor>
Editor* openEditor(frmMain2& w, int kind, std::optional<qint64> rowid)
{
    chooseKind(w, kind);
    if (rowid) {
        QModelIndex found;
        for (int r = 0; r < w.gridSort()->rowCount() && !found.isValid(); ++r) {
            const QModelIndex i = w.gridSort()->index(r, 0);
            if (w.gridModel()->bookmarkAt(w.gridSort()->mapToSource(i).row()) == *rowid)
                found = i;
        }
        if (!found.isValid())
            return nullptr;
        w.grid()->setCurrentIndex(found);
        w.action("mnuEditRecord")->trigger();
    } else {
        w.action("mnuNewRecord")->trigger();
    }
    return qobject_cast<Editor*>(w.colOpenForms.value(QStringLiteral("Cat%1-").arg(kind)).data());
}

// The control that Tab moves on to from `w`: the next in the focus chain that takes the
// focus by Tab (a combo box stands for its own edit line).
inline QWidget* nextTabStop(QWidget* w)
{
    for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain()) {
        QWidget* stop = next;
        if (auto* combo = qobject_cast<QComboBox*>(next->parentWidget()); combo && combo->lineEdit() == next)
            stop = combo;
        if (stop != w && (stop->focusPolicy() & Qt::TabFocus))
            return stop;
    }
    return w;
}

// Types into a box as the author does: what it held goes first; "\n" is typed with Enter,
// held with `newline`'s modifiers.
inline void typeInto(QWidget* box, const QString& text, Qt::KeyboardModifiers newline = Qt::NoModifier)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        box = combo->lineEdit();
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(box);
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        if (n > 0)
            QTest::keyClick(memo, Qt::Key_Return, newline);
        QTest::keyClicks(memo, lines.at(n));
    }
}

// A double click as a mouse makes it: a click, then the second press that is a double click.
inline void doubleClickAt(QWidget* at, const QPoint& point)
{
    QTest::mouseClick(at, Qt::LeftButton, {}, point);
    QTest::mousePress(at, Qt::LeftButton, {}, point);
    QTest::mouseDClick(at, Qt::LeftButton, {}, point);
    QTest::mouseRelease(at, Qt::LeftButton, {}, point);
}

} // namespace IdeTest
