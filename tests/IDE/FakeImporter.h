#pragma once
// An importer double that does to the tables what the real one does: empties the content (the
// saved games stay) and writes what the listing holds, here one location. Each import is
// logged as "Import LISTING into FILE".

#include "IDE/ToolWindows.h"
#include "Platform/Database/Connection.h"

#include <QStringList>
#include <QWidget>

class FakeImporter final : public ImportWindow {
public:
    explicit FakeImporter(QStringList* log) : m_log(log) {}
    QWidget* window() override { return &m_window; }
    void Import(ConnectionPtr& cn, const QString& sFilename) override
    {
        *m_log << QStringLiteral("Import ") + sFilename + QStringLiteral(" into ") + cn->path();
        Transaction t(*cn);
        for (const char* table : {"Events", "Objects", "Locations", "Messages", "Status", "SysMsg", "Words", "Sys"})
            cn->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (7, 'Imported room')"));
        t.commit();
    }

private:
    QStringList* m_log;
    QWidget m_window;
};
