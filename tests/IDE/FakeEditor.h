#pragma once
// A record editor double: records what the main window hands it, saves like an editor's OK
// (write, tell its host, unload) and reports its unload on every close. Like the real editors
// it knows the main window only as its host.

#include "IDE/EditorHost.h"
#include "IDE/RecordEditor.h"
#include "Platform/Database/QtVbError.h"

#include <QCloseEvent>
#include <QVariantMap>
#include <optional>
#include <QWidget>

class FakeEditor : public QWidget, public RecordEditor {
public:
    FakeEditor(int kind, EditorHost& host, QWidget* parent) : QWidget(parent, Qt::Window), kind(kind), host(host)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }

    QWidget* window() override { return this; }

    void EditRecord(ConnectionPtr& cn, Recordset& rs) override
    {
        ++edits;
        if (failHandOff)
            throw VbError(VbError::EofOrBof, QStringLiteral("No current record."));
        handedConnection = cn.get();
        m_cn = cn;
        handedRecordset = &rs;
        rows = rs.Clone();
        bookmark = rs.Bookmark();
        rows.setBookmark(*bookmark);
        show();
    }

    void NewRecord(ConnectionPtr& cn, Recordset& rs) override
    {
        ++news;
        handedConnection = cn.get();
        m_cn = cn;
        handedRecordset = &rs;
        rows = rs.Clone();
        bookmark.reset();
        show();
    }

    // OK: writes the columns into the row it holds (or a new one), as one change of its host's
    // named `label`, then tells the main window and unloads. `word`, when given, is added to the
    // vocabulary (as number 90) within the change first, as the offer to add a word does.
    void save(const QVariantMap& columns, const QString& label = QStringLiteral("Edit"), const QString& word = {})
    {
        host.recordChange(label, [&] {
            if (!word.isEmpty())
                m_cn->Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (90, ?)"), {word});
            if (bookmark)
                rows.setBookmark(*bookmark);
            else
                rows.AddNew();
            for (auto it = columns.begin(); it != columns.end(); ++it)
                rows.setValue(it.key(), it.value());
            rows.Update();
        });
        host.OnRecordUpdate(kind, bookmark ? QVariant(*bookmark) : QVariant());
        close();
    }

    int kind;
    EditorHost& host;
    int edits = 0;
    int news = 0;
    bool failHandOff = false; // EditRecord fails before it shows the window
    const Connection* handedConnection = nullptr;
    const Recordset* handedRecordset = nullptr;
    Recordset rows;
    std::optional<qint64> bookmark;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        Unloaded();
        event->accept();
    }

private:
    ConnectionPtr m_cn;
};
