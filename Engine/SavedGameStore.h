#pragma once
// Where the saved games of a played adventure are kept: in the adventure file itself, or, for
// an adventure that cannot be written (one installed for every user), in the player's own
// saved-games file beside the settings, under the adventure's fingerprint. Save, the chooser,
// restore and the import see one and the same store either way.

#include "Engine/Core/AdventureStore.h"
#include "Platform/Database/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class SavedGameStore {
public:
    // A database value in the engine's terms (a saved game's rows as stored), and back.
    static Core::Value valueOf(const QVariant& v);
    static QVariant variantOf(const Core::Value& v);

    // A stored number as a 32-bit whole number: a Null is error 94, a text error 13, a value
    // beyond 32 bits error 6.
    static qint32 numberOf(const QVariant& v);

    // The saved games inside the adventure file of `cn`.
    static SavedGameStore inAdventure(ConnectionPtr cn);
    // The saved games that the per-user file `file` keeps for the adventure of `fingerprint`;
    // the file is made when the first one is written.
    static SavedGameStore perUser(QString file, QString fingerprint);
    // The per-user saved-games file: beside the settings file.
    static QString perUserFile();

    bool perUser() const { return !m_fingerprint.isEmpty(); }

    // The saved names, in stored order.
    QStringList names();
    // The saved game of that name (names ignore case); none when there is none.
    std::optional<Core::SavedGame> read(const QString& name);
    bool contains(const QString& name);
    // Writes the saved game in one transaction, over the one of the same name (which keeps
    // its number) or under the next free number; a failure keeps what was saved before.
    void write(const Core::SavedGame& record);

private:
    SavedGameStore() = default;
    // The connection to write to or read from; none when the per-user file does not exist yet
    // and `create` is false.
    Connection* connection(bool create);
    // The statement for the adventure file, or its keyed form for the per-user file, and the
    // values to bind with the fingerprint added last for the keyed form.
    QString sql(const char* inAdventure, const char* perUser) const;
    QVariantList params(QVariantList values) const;

    ConnectionPtr m_cn;
    QString m_file;
    QString m_fingerprint;
};
