#include "IDE/frmMain2.h"

#include "Common/StepRunner.h"
#include "IDE/RecordEditor.h"
#include "IDE/RecordKinds.h"
#include "IDE/RecordsetModel.h"
#include "IDE/Tools/frmFind.h"
#include "IDE/Tools/frmUsedBy.h"
#include "Authoring/UsedBy.h"
#include "Platform/Prompts.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <algorithm>
#include <optional>

namespace {

// The kind shown, when it is one of the catalogue's kinds.
const RecordKind* shownKind(qint32 kind)
{
    return (kind >= 1 && kind <= 9) ? &recordKind(kind) : nullptr;
}

// The grid row that is current, as a row of the grid's own model; none when no row is.
std::optional<int> currentRow(const frmMain2& w)
{
    const QModelIndex source = w.gridSort()->mapToSource(w.grid()->currentIndex());
    if (!source.isValid() || source.row() >= w.gridModel()->rowCount())
        return std::nullopt;
    return source.row();
}

std::optional<qint64> currentBookmark(const frmMain2& w)
{
    const auto row = currentRow(w);
    return row ? std::optional<qint64>(w.gridModel()->bookmarkAt(*row)) : std::nullopt;
}

// The bookmarks of the chosen rows: every selected row, or the current one when none is selected.
QList<qint64> chosenBookmarks(const frmMain2& w)
{
    QList<qint64> out;
    if (const QItemSelectionModel* sel = w.grid()->selectionModel()) {
        for (const QModelIndex& proxy : sel->selectedRows()) {
            const QModelIndex source = w.gridSort()->mapToSource(proxy);
            if (source.isValid() && source.row() < w.gridModel()->rowCount())
                out << w.gridModel()->bookmarkAt(source.row());
        }
    }
    if (out.isEmpty())
        if (const auto bm = currentBookmark(w))
            out << *bm;
    return out;
}

// True when the grid shows the rows of the kind's own table, so that its bookmarks are that
// table's rowids.
bool gridShows(const frmMain2& w, const RecordKind& kind)
{
    return !kind.table.isEmpty() && w.rsGrid.isOpen() && w.rsGrid.table() == kind.table
           && w.gridModel()->recordset().isOpen() && w.gridModel()->recordset().table() == kind.table;
}

// Makes the row with the bookmark the grid's current (and only selected) row.
void moveToBookmark(frmMain2& w, qint64 bookmark)
{
    w.rsGrid.setBookmark(bookmark); // fails for a row the grid does not hold
    const int row = w.gridModel()->rowOfBookmark(bookmark);
    const QModelIndex proxy = w.gridSort()->mapFromSource(w.gridModel()->index(row, 0));
    w.grid()->setCurrentIndex(proxy);
    w.grid()->scrollTo(proxy);
}

} // namespace

void frmMain2::connectRecordCommands()
{
    connect(cmdNewRecord, &QPushButton::clicked, this, &frmMain2::cmdNewRecord_Click);
    connect(mnuNewRecord, &QAction::triggered, this, &frmMain2::mnuNewRecord_Click);
    connect(mnuEditRecord, &QAction::triggered, this, &frmMain2::mnuEditRecord_Click);
    connect(mnuDelRecord, &QAction::triggered, this, &frmMain2::mnuDelRecord_Click);
    buildGridMenu();
}

void frmMain2::buildGridMenu()
{
    mnuGrid = new QMenu(this);
    mnuGrid->setObjectName(QStringLiteral("mnuGrid"));
    // The File menu's record commands, run through them: the same question and backup come
    // with Delete whichever way it is asked for.
    const auto forward = [this](const char* name, QAction* command) {
        QAction* a = mnuGrid->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, command, &QAction::trigger);
        return a;
    };
    mnuGridNewRecord = forward("mnuGridNewRecord", mnuNewRecord);
    mnuGridEditRecord = forward("mnuGridEditRecord", mnuEditRecord);
    mnuGridDelRecord = forward("mnuGridDelRecord", mnuDelRecord);
    mnuGrid->addSeparator();
    mnuGridUsedBy = mnuGrid->addAction(QStringLiteral("&Used By\u2026"));
    mnuGridUsedBy->setObjectName(QStringLiteral("mnuUsedBy"));
    connect(mnuGridUsedBy, &QAction::triggered, this, &frmMain2::mnuUsedBy_Click);
    connect(mnuGrid, &QMenu::aboutToShow, this, &frmMain2::nameGridCommands);
    nameGridCommands();
}

void frmMain2::nameRecordCommands()
{
    if (lCurrentCatalog == 0)
        return;
    // The kind's name is plain text: an "&" in it marks no key.
    const QString caption = lblfront->text().trimmed().replace(u'&', QStringLiteral("&&"));
    mnuNewRecord->setText(QStringLiteral("New ") + caption);
    mnuEditRecord->setText(QStringLiteral("Edit ") + caption);
    mnuDelRecord->setText(QStringLiteral("Delete ") + caption);
}

void frmMain2::nameGridCommands()
{
    nameRecordCommands();
    // The File menu's captions, each with its first letter as the access key of this menu.
    const auto keyed = [](const QAction* command, const QString& verb) {
        return command->text().isEmpty() ? u'&' + verb + QStringLiteral(" Record") : u'&' + command->text();
    };
    mnuGridNewRecord->setText(keyed(mnuNewRecord, QStringLiteral("New")));
    mnuGridEditRecord->setText(keyed(mnuEditRecord, QStringLiteral("Edit")));
    mnuGridDelRecord->setText(keyed(mnuDelRecord, QStringLiteral("Delete")));
}

void frmMain2::addGridKeys()
{
    // Delete in the grid is the File menu's Delete, which shows the key; elsewhere the key
    // stays the focused control's own.
    mnuDelRecord->setShortcut(QKeySequence(QKeySequence::Delete));
    mnuDelRecord->setShortcutContext(Qt::WidgetShortcut);
    grdMain->addAction(mnuDelRecord);
}

void frmMain2::cmdNewRecord_Click()
{
    StepRunner(QStringLiteral("cmdNewRecord_Click")).run([&] { ShowRecord(true); });
}

void frmMain2::mnuNewRecord_Click()
{
    StepRunner(QStringLiteral("mnuNewRecord_Click")).run([&] { ShowRecord(true); });
}

void frmMain2::grdMain_DblClick()
{
    StepRunner(QStringLiteral("grdMain_DblClick")).run([&] { ShowRecord(false); });
}

void frmMain2::mnuEditRecord_Click()
{
    StepRunner(QStringLiteral("mnuEditRecord_Click")).run([&] { ShowRecord(false); });
}

void frmMain2::ShowRecord(bool bNew)
{
    // The editor reads the grid's row: the grid first catches up with the file.
    noticeChangesBehind();
    QString key;
    std::optional<qint64> bookmark;
    bool go = false;
    StepRunner(QStringLiteral("ShowRecord")).run([&] {
        const RecordKind* kind = shownKind(lCurrentCatalog);
        if (!kind || kind->editorKey().isEmpty())
            return;
        key = kind->editorKey();
        if (bNew) {
            // System messages are a fixed set, and an adventure has one settings row: the
            // window offers no New for them, and none comes in by another way either.
            if (!takesNewRecord())
                return;
        } else {
            bookmark = currentBookmark(*this);
            if (!bookmark || !gridShows(*this, *kind))
                return;
        }
        go = true;
    });
    if (!go)
        return;
    openEditor(int(lCurrentCatalog), key, bookmark, rsGrid);
}

void frmMain2::editLocation(qint64 rowid)
{
    const RecordKind& kind = recordKind(1);
    Recordset rows;
    if (!StepRunner(QStringLiteral("editLocation")).run([&] {
            if (!m_adventure.isOpen())
                throw VbError::objectClosed();
            rows = m_adventure.connection()->OpenTable(kind.table);
            rows.setBookmark(rowid); // fails for a row that has gone since the map was drawn
        }))
        return;
    openEditor(1, kind.editorKey(), rowid, rows);
}

void frmMain2::openEditor(int kind, const QString& key, std::optional<qint64> bookmark, Recordset& rs)
{
    // An editor already open for the kind only comes to the front.
    if (const QPointer<QWidget> open = colOpenForms.value(key)) {
        StepRunner::quietly("a courtesy: the editor stays open whether or not it comes forward", [&] {
            if (open->isMinimized())
                open->showNormal();
            open->raise();
            open->activateWindow();
        });
        return;
    }
    colOpenForms.remove(key); // a window that went without reporting its unload

    if (!editorFactory)
        return;
    RecordEditor* editor = nullptr;
    if (!StepRunner::quietly("an editor that cannot be made does not open; nothing has changed",
                             [&] { editor = editorFactory(kind, *this); })
        || !editor)
        return;
    const QPointer<QWidget> window = editor->window();
    if (!window) {
        delete editor;
        return;
    }
    editor->Key = key;
    m_editors.insert(editor, {key, window});
    editor->setHost(this);
    colOpenForms.insert(key, window);

    const bool handed = StepRunner::quietly("a record not handed over leaves its window unshown; see below", [&] {
        if (bookmark) {
            rs.setBookmark(*bookmark);
            editor->EditRecord(m_adventure.connection(), rs);
        } else {
            editor->NewRecord(m_adventure.connection(), rs);
        }
    });
    // A window that never came up would stand for its kind unseen, and every later New or Edit
    // would only bring it "to the front".
    if (!handed && window && !window->isVisible()) {
        if (colOpenForms.value(key) == window)
            colOpenForms.remove(key);
        window->deleteLater();
    }
}

void frmMain2::openRecord(const QString& table, qint64 rowid)
{
    if (!adventureOpen())
        return;
    int kind = 0;
    for (const RecordKind& k : recordKinds())
        if (!k.table.isEmpty() && k.table == table)
            kind = k.index;
    if (kind == 0)
        return;
    if (lCurrentCatalog != kind)
        twBBar_ItemClick(kind);
    // The row may have changed or gone since it was listed: the grid is read afresh first.
    bool onRow = false;
    StepRunner(QStringLiteral("openRecord")).run([&] {
        if (lCurrentCatalog != kind || !gridShows(*this, recordKind(kind)))
            return;
        bindGrid(recordKind(kind), GridBinding::Refresh);
        moveToBookmark(*this, rowid);
        onRow = true;
    });
    if (onRow)
        ShowRecord(false);
}

void frmMain2::grdMain_ContextMenu(const QPoint& at)
{
    const RecordKind* kind = shownKind(lCurrentCatalog);
    if (!kind || kind->table.isEmpty() || !gridShows(*this, *kind))
        return;
    const QModelIndex index = grdMain->indexAt(at);
    if (index.isValid()) {
        // A click on one of the chosen rows keeps them chosen: Delete takes them together.
        if (grdMain->selectionModel()->isRowSelected(index.row(), index.parent()))
            grdMain->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else
            grdMain->setCurrentIndex(index);
    }
    // Below the rows only New is offered: Edit and Delete would act on a row not pointed at.
    const bool onRow = index.isValid() && currentBookmark(*this);
    nameGridCommands();
    mnuGridNewRecord->setVisible(mnuNewRecord->isVisible() && takesNewRecord());
    mnuGridEditRecord->setVisible(onRow && mnuEditRecord->isVisible());
    mnuGridDelRecord->setVisible(onRow && mnuDelRecord->isVisible());
    mnuGridUsedBy->setVisible(onRow && UsedBy::kindOfTable(kind->table));
    const QList<QAction*> items = mnuGrid->actions();
    if (std::none_of(items.begin(), items.end(), [](const QAction* a) { return a->isVisible() && !a->isSeparator(); }))
        return;
    mnuGrid->popup(grdMain->viewport()->mapToGlobal(at));
}

void frmMain2::mnuUsedBy_Click()
{
    const RecordKind* kind = shownKind(lCurrentCatalog);
    const std::optional<qint64> bookmark = currentBookmark(*this);
    if (kind && bookmark && gridShows(*this, *kind))
        showUsedBy(kind->table, *bookmark);
}

void frmMain2::showUsedBy(const QString& table, qint64 rowid)
{
    const std::optional<UsedBy::Kind> kind = UsedBy::kindOfTable(table);
    if (!kind || !adventureOpen())
        return;
    static const QHash<QString, QPair<QString, QString>> named = {
        {QStringLiteral("Messages"), {QStringLiteral("msg_id"), QStringLiteral("Message")}},
        {QStringLiteral("Locations"), {QStringLiteral("loc_id"), QStringLiteral("Location")}},
        {QStringLiteral("Objects"), {QStringLiteral("obj_id"), QStringLiteral("Object")}},
        {QStringLiteral("Words"), {QStringLiteral("wrd_id"), QStringLiteral("Word")}},
    };
    // Plain names, since the lambda below captures them (clang 14 cannot capture a structured binding).
    const QPair<QString, QString> names = named.value(table);
    const QString& column = names.first;
    const QString& noun = names.second;
    QString what;
    QList<UsedBy::Reference> references;
    if (!StepRunner(QStringLiteral("showUsedBy")).run([&] {
            ConnectionPtr cn = m_adventure.connection();
            const QVariant number = cn->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                                   .arg(Connection::quoted(column), Connection::quoted(table)),
                                               {rowid});
            if (number.isNull())
                throw VbError::invalidUseOfNull();
            what = noun + u' ' + number.toString();
            references = UsedBy::find(*cn, *kind, number.toLongLong());
        }))
        return;
    showReferences(what, references);
    m_usedByShown = {table, rowid, -1};
}

void frmMain2::mnuFlagUsedBy_Click()
{
    if (!adventureOpen())
        return;
    const std::optional<QString> typed =
        Prompts::host().input({QStringLiteral("Which flag (0 to 1024)?"), QStringLiteral("Used By"), QString()});
    if (!typed)
        return;
    bool ok = false;
    const int flag = typed->trimmed().toInt(&ok);
    if (!ok || flag < 0 || flag > 1024) {
        Prompts::msgBox(QStringLiteral("Type a flag number from 0 to 1024."), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Exclamation, QStringLiteral("Used By"));
        return;
    }
    QList<UsedBy::Reference> references;
    if (!StepRunner(QStringLiteral("mnuFlagUsedBy_Click")).run([&] {
            references = UsedBy::find(*m_adventure.connection(), UsedBy::Kind::Flag, flag);
        }))
        return;
    showReferences(QStringLiteral("Flag %1").arg(flag), references, UsedBy::engineChangeLine(flag));
    m_usedByShown = {QString(), 0, flag};
}

void frmMain2::showReferences(const QString& what, const QList<UsedBy::Reference>& references, const QString& note)
{
    auto* window = qobject_cast<frmUsedBy*>(m_usedBy.data());
    if (!window) {
        window = new frmUsedBy(this);
        window->openRecord = [this](const QString& t, qint64 r) { openRecord(t, r); };
        m_usedBy = window;
    }
    window->showReferences(what, references, note);
    window->show();
    window->raise();
    window->activateWindow();
}

void frmMain2::editorUnloaded(RecordEditor& editor)
{
    const auto it = m_editors.constFind(&editor);
    if (it == m_editors.cend())
        return;
    const EditorRegistration registered = it.value();
    m_editors.erase(it);
    // Only its own registration: a window that unloads after another editor of its kind was
    // registered leaves that one alone.
    if (colOpenForms.contains(registered.key) && colOpenForms.value(registered.key) == registered.window)
        UnloadForm(registered.key);
}

void frmMain2::UnloadForm(const QString& FormKey)
{
    StepRunner(QStringLiteral("UnloadForm")).run([&] {
        if (!colOpenForms.contains(FormKey))
            throw VbError::invalidProcedureCall();
        colOpenForms.remove(FormKey);
    });
}

void frmMain2::OnRecordUpdate(qint32 CatalogIndex, const QVariant& Bookmark)
{
    updateUndoCommands();
    // Any record can change the map: exits, the vocabulary's directions, the start.
    redrawMap();
    if (CatalogIndex != lCurrentCatalog)
        return;
    const RecordKind* kind = shownKind(lCurrentCatalog);
    if (!kind || kind->table.isEmpty())
        return;
    StepRunner steps(QStringLiteral("OnRecordUpdate"));
    const std::optional<qint64> before = currentBookmark(*this);
    if (!steps.run([&] { bindGrid(*kind, GridBinding::Refresh); }))
        return;
    // A settings row just added is the adventure's one: no second is offered.
    limitNewRecords();
    steps.run([&] {
        if (Bookmark.isValid() && !Bookmark.isNull()) {
            bool ok = false;
            const qint64 bm = Bookmark.toLongLong(&ok);
            if (!ok)
                throw VbError::typeMismatch();
            moveToBookmark(*this, bm);
        } else if (before && m_gridModel->rowOfBookmark(*before) >= 0) {
            // A new row: the row the user stood on stays current.
            moveToBookmark(*this, *before);
        }
    });
}

void frmMain2::mnuDelRecord_Click()
{
    StepRunner steps(QStringLiteral("mnuDelRecord_Click"));
    // A kind without a table (the visual map) has nothing to delete, and no question is asked.
    if (const RecordKind* kind = shownKind(lCurrentCatalog); kind && kind->table.isEmpty())
        return;
    if (Prompts::msgBox(QStringLiteral("Are you sure you wish to delete this record?"), Prompts::Buttons::YesNo,
                        Prompts::Icon::Question, QStringLiteral("Delete"), 2)
        != Prompts::Yes)
        return;
    const RecordKind* kind = shownKind(lCurrentCatalog);
    if (!kind || !gridShows(*this, *kind))
        return;
    const QList<qint64> rows = chosenBookmarks(*this);
    if (rows.isEmpty())
        return;
    const std::optional<qint64> before = currentBookmark(*this);
    // The backup first: it is taken while no transaction is open.
    if (!backUpFirst(QStringLiteral("Delete"), Backups::Reason::Delete))
        return;
    const QString label = QStringLiteral("Delete %1 (%2 %3)")
                              .arg(kind->nodeText)
                              .arg(rows.size())
                              .arg(rows.size() == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    // All the chosen rows go, or none of them.
    if (!steps.run([&] {
            if (!m_adventure.isOpen())
                throw VbError::objectClosed();
            Connection& cn = *m_adventure.connection();
            const QString sql =
                QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Connection::quoted(kind->table));
            recordChange(label, [&] {
                Transaction t(cn);
                for (qint64 rowid : rows)
                    cn.Execute(sql, {rowid});
                t.commit();
            });
        }))
        return;
    redrawMap();
    steps.run([&] {
        bindGrid(*kind, GridBinding::Refresh);
        if (before && m_gridModel->rowOfBookmark(*before) >= 0)
            moveToBookmark(*this, *before);
    });
}

bool frmMain2::confirmCloseEditors()
{
    const auto open = [this] {
        QList<QPointer<QWidget>> out;
        for (const QPointer<QWidget>& w : std::as_const(colOpenForms))
            if (w)
                out << w;
        return out;
    };
    if (open().isEmpty()) {
        colOpenForms.clear();
        return true;
    }
    if (Prompts::msgBox(QStringLiteral("Close the open editor windows? Changes not saved in them will be lost."),
                        Prompts::Buttons::YesNo, Prompts::Icon::Question, QStringLiteral("Taleweave IDE"), 2)
        != Prompts::Yes)
        return false;
    // Each editor unregisters itself as it closes, so the lists are taken first. The author
    // was told that changes go: no editor asks again.
    const QList<RecordEditor*> editors = m_editors.keys();
    for (RecordEditor* editor : editors)
        if (m_editors.contains(editor))
            editor->discardAndClose();
    for (const QPointer<QWidget>& w : open())
        if (w)
            w->close();
    // A window that closed without reporting its unload is gone all the same; one that refused
    // to close keeps the old adventure, which then is not replaced.
    for (auto it = colOpenForms.begin(); it != colOpenForms.end();) {
        if (!it.value() || !it.value()->isVisible())
            it = colOpenForms.erase(it);
        else
            ++it;
    }
    return colOpenForms.isEmpty();
}

bool frmMain2::settleEditorsToQuit(bool& asked)
{
    // In the catalogue's order; each editor unregisters itself as it closes.
    QMap<QString, RecordEditor*> byKey;
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        byKey.insert(it.value().key, it.key());
    for (RecordEditor* editor : std::as_const(byKey)) {
        if (!m_editors.contains(editor) || !editor->hasChanges())
            continue;
        asked = true;
        if (!editor->mayClose(QStringLiteral("Quit")))
            return false;
    }
    return true;
}

void frmMain2::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        noticeChangesBehind();
}

void frmMain2::noticeChangesBehind()
{
    // A box shown here activates windows again.
    if (m_noticing || m_quitting || !m_adventure.isOpen())
        return;
    const struct Guard {
        bool& b;
        explicit Guard(bool& flag) : b(flag) { b = true; }
        ~Guard() { b = false; }
    } guard{m_noticing};
    const ConnectionPtr cn = m_adventure.connection();
    bool moved = false;
    qint64 version = 0;
    if (!StepRunner::quietly("a look only: the next read or write of the file reports what fails", [&] {
            moved = cn->fileMoved();
            if (!moved)
                version = cn->dataVersion();
        }))
        return;
    if (moved) {
        if (m_replacedSaidFor != cn.get())
            adventureFileReplaced();
        return;
    }
    if (m_seenOn == cn.get() && version == m_seenDataVersion)
        return;
    const bool seenBefore = m_seenOn == cn.get();
    m_seenDataVersion = version;
    m_seenOn = cn.get();
    if (seenBefore)
        showChangedRecords();
}

void frmMain2::adventureFileReplaced()
{
    if (!m_adventure.isOpen())
        return;
    m_replacedSaidFor = m_adventure.connection().get();
    const QString file = m_adventure.sAdventureFile;
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFileInfo(file).isFile()) {
        Prompts::msgBox(QStringLiteral("%1 has been removed by another program since Taleweave IDE opened it. "
                                       "Changes made from now on cannot be saved there.")
                            .arg(shown),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Taleweave IDE"));
        return;
    }
    if (Prompts::msgBox(QStringLiteral("%1 has been replaced by another program since Taleweave IDE opened it, and the "
                                       "IDE still shows the file it replaced. Changes cannot be saved into that one.\n\n"
                                       "Open the adventure as it is now?")
                            .arg(shown),
                        Prompts::Buttons::YesNo, Prompts::Icon::Exclamation, QStringLiteral("Taleweave IDE"))
        != Prompts::Yes)
        return;
    if (!releaseAdventureWindows())
        return;
    openAdventureFile(file);
}

// ---------------------------------------------------------------- undo and redo

namespace {

// A step's label as a menu shows it: an "&" of a record's text is no access key.
QString menuText(const QString& label)
{
    return QString(label).replace(u'&', QStringLiteral("&&"));
}

} // namespace

void frmMain2::recordChange(const QString& label, const std::function<void()>& work)
{
    // The menu follows the history however the change ends; a change that cannot be undone
    // still happened, so it is no error to report.
    const struct Update {
        frmMain2& w;
        ~Update() { w.updateUndoCommands(); }
    } update{*this};
    history().record(label, work);
}

void frmMain2::updateUndoCommands()
{
    const EditHistory& h = history();
    const bool open = m_adventure.isOpen();
    mnuUndo->setText(h.canUndo() ? QStringLiteral("U&ndo ") + menuText(h.undoLabel()) : QStringLiteral("U&ndo"));
    mnuRedo->setText(h.canRedo() ? QStringLiteral("&Redo ") + menuText(h.redoLabel()) : QStringLiteral("&Redo"));
    mnuUndo->setEnabled(open && h.canUndo());
    mnuRedo->setEnabled(open && h.canRedo());
}

void frmMain2::mnuUndo_Click()
{
    stepHistory(true);
}

void frmMain2::mnuRedo_Click()
{
    stepHistory(false);
}

void frmMain2::stepHistory(bool backwards)
{
    const QString title = backwards ? QStringLiteral("Undo") : QStringLiteral("Redo");
    EditHistory& h = history();
    if (!m_adventure.isOpen() || !(backwards ? h.canUndo() : h.canRedo())) {
        updateUndoCommands();
        return;
    }
    // An open editor holds its record as it was read, and its OK would write that back over
    // the step.
    if (!confirmCloseEditors())
        return;
    const EditHistory::Report report = backwards ? h.undo() : h.redo();
    updateUndoCommands();
    switch (report.outcome) {
    case EditHistory::Outcome::Done:
        showChangedRecords();
        showDone(QStringLiteral("%1 %2.").arg(report.label, backwards ? QStringLiteral("undone") : QStringLiteral("redone")));
        return;
    case EditHistory::Outcome::Nothing:
        return;
    case EditHistory::Outcome::NotKept:
        showChangedRecords();
        return;
    case EditHistory::Outcome::Conflict:
        // The record in the way was written by another program: the windows show it as it is
        // now. The step would meet it at every later try, and the steps behind it could never
        // be reached: the author may drop it.
        showChangedRecords();
        if (Prompts::msgBox(report.reason
                                + QStringLiteral("\n\nDrop \"%1\" from the history? It cannot be %2 then, and the "
                                                 "steps before it can.")
                                      .arg(report.label, backwards ? QStringLiteral("undone") : QStringLiteral("redone")),
                            Prompts::Buttons::YesNo, Prompts::Icon::Exclamation, title, 2)
            == Prompts::Yes) {
            h.drop(backwards);
            updateUndoCommands();
        }
        return;
    case EditHistory::Outcome::Failed:
    case EditHistory::Outcome::NotNow:
        Prompts::msgBox(report.reason, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, title);
        return;
    }
}

void frmMain2::showChangedRecords()
{
    redrawMap();
    if (auto* finder = qobject_cast<frmFind*>(m_finder.data()); finder && finder->isVisible())
        finder->findAgain();
    refreshUsedBy();
    const RecordKind* kind = shownKind(lCurrentCatalog);
    if (!kind || kind->table.isEmpty() || !m_adventure.isOpen())
        return;
    StepRunner steps(QStringLiteral("showChangedRecords"));
    const std::optional<qint64> before = currentBookmark(*this);
    if (!steps.run([&] { bindGrid(*kind, GridBinding::Refresh); }))
        return;
    // An undone new settings row offers New again, a redone one not.
    limitNewRecords();
    steps.run([&] {
        if (before && m_gridModel->rowOfBookmark(*before) >= 0)
            moveToBookmark(*this, *before);
    });
}

void frmMain2::refreshUsedBy()
{
    auto* window = qobject_cast<frmUsedBy*>(m_usedBy.data());
    if (!window || !window->isVisible() || !m_adventure.isOpen())
        return;
    const UsedByShown shown = m_usedByShown;
    Connection& cn = *m_adventure.connection();
    if (shown.table.isEmpty()) {
        if (shown.flag < 0)
            return;
        QList<UsedBy::Reference> references;
        if (StepRunner(QStringLiteral("refreshUsedBy")).run([&] { references = UsedBy::find(cn, UsedBy::Kind::Flag, shown.flag); }))
            window->showReferences(QStringLiteral("Flag %1").arg(shown.flag), references, UsedBy::engineChangeLine(shown.flag));
        return;
    }
    // The record may be gone (a new one undone): the window that listed it closes.
    bool gone = false;
    StepRunner(QStringLiteral("refreshUsedBy")).run([&] {
        gone = cn.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ?").arg(Connection::quoted(shown.table)),
                         {shown.rowid})
                   .toLongLong()
               == 0;
    });
    if (gone) {
        window->close();
        return;
    }
    showUsedBy(shown.table, shown.rowid);
}
