#pragma once
// What a record editor may ask of the window that opened it. The editors are written against
// this alone, never against the main window itself.

#include <QString>
#include <QVariant>
#include <functional>

class RecordEditor;

class EditorHost {
public:
    // After a save, just before the editor unloads: `CatalogIndex` is the kind of the saved
    // record (1 to 8), `Bookmark` the saved row's rowid, or a null QVariant for a row that was
    // added. The grid shows the change when that kind is the one shown.
    virtual void OnRecordUpdate(qint32 CatalogIndex, const QVariant& Bookmark) = 0;

    // The editor's window unloads, for whatever reason. Its own registration goes; a window
    // registered under the same key since is left alone. Editors call RecordEditor::Unloaded(),
    // which reports here once.
    virtual void editorUnloaded(RecordEditor& editor) = 0;

    // An editor's OK: `save` makes every write of the save (a vocabulary word it offered and
    // the author took as well), and the host keeps them as one change that Edit > Undo takes
    // back, named `label` ("Edit Location 3", "New Location 4"). A host without a history
    // only saves. What `save` throws goes on to the editor.
    virtual void recordChange(const QString& label, const std::function<void()>& save)
    {
        Q_UNUSED(label);
        save();
    }

    // The editor found that the adventure's file was removed or replaced by another program
    // since it was opened: the host says so and offers to open the file now at its path.
    virtual void adventureFileReplaced() {}

    // "Used By...": what refers to the row `rowid` of `table`. A host without the list does
    // nothing.
    virtual void showUsedBy(const QString& table, qint64 rowid)
    {
        Q_UNUSED(table);
        Q_UNUSED(rowid);
    }

protected:
    ~EditorHost() = default;
};
