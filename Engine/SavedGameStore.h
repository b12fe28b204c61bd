#pragma once
// Where the saved games of a played adventure are kept: in the adventure file itself, or, for
// an adventure that cannot be written (one installed for every user), in the player's own
// saved-games file beside the settings, under the adventure's fingerprint. Save, the chooser,
// restore and the import see one and the same store either way.

#include "Core/AdventureStore.h"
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

    // Where a listed saved game comes from.
    enum class Origin {
        Own,          // saved for this adventure: the ones a save writes over
        Shipped,      // inside an adventure that cannot be written: loaded, never written
        OtherVersion, // in the per-user file under an earlier version of this adventure
    };

    // The saved games inside the adventure file of `cn`.
    static SavedGameStore inAdventure(ConnectionPtr cn);
    // The saved games that the per-user file `file` keeps for the adventure of `fingerprint`;
    // the file is made when the first one is written. With the adventure's name, those kept
    // under another version of the same name are listed too; with the adventure's own file,
    // the saved games shipped inside it.
    static SavedGameStore perUser(QString file, QString fingerprint, QString adventureName = QString(),
                                  ConnectionPtr shipped = ConnectionPtr());
    // The per-user saved-games file: beside the settings file.
    static QString perUserFile();

    // What the player is told before a saved game made with another version of `adventure`
    // is taken in.
    static QString otherVersionWarning(const QString& adventure);

    bool perUser() const { return !m_fingerprint.isEmpty(); }

    // The saved names, in stored order: this adventure's own, then those shipped inside it,
    // then those of its other versions. A name listed before hides a later one of that name.
    QStringList names();
    // Where the saved game of that name comes from; Own when there is none.
    Origin originOf(const QString& name);
    // The saved game of that name (names ignore case); none when there is none.
    std::optional<Core::SavedGame> read(const QString& name);
    // Whether any listed saved game has that name.
    bool contains(const QString& name);
    // What the player must hear before the saved game of that name is restored: none for
    // most, the warning for one made with another version.
    std::optional<QString> restoreWarning(const QString& name);
    // The fingerprint of the adventure version the saved game of that name was made with.
    QString fingerprintOf(const QString& name);
    // Writes the saved game in one transaction, over the one of the same name (which keeps
    // its number) or under the next free number; a failure keeps what was saved before. It
    // is always one of this adventure's own.
    void write(const Core::SavedGame& record);

private:
    SavedGameStore() = default;
    void writeIn(Connection& cn, const Core::SavedGame& record);
    // The connection to write to or read from; none when the per-user file does not exist yet
    // and `create` is false.
    Connection* connection(bool create);
    // Where the saved game of that name is kept: its connection and the fingerprint it is
    // kept under in the per-user file (empty for an adventure file's own table).
    struct Source {
        Connection* cn = nullptr;
        QString key;
        Origin origin = Origin::Own;
    };
    std::optional<Source> find(const QString& name);
    // The fingerprints of this adventure's other versions in the per-user file, in the
    // order their saved games were stored.
    QStringList otherVersions(Connection& cn);
    // Whether the adventure's own file has saved games to offer beside the per-user ones.
    bool shipped();

    ConnectionPtr m_cn;
    QString m_file;
    QString m_fingerprint;
    QString m_adventureName;
    ConnectionPtr m_shipped;
};
