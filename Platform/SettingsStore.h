#pragma once
// The program's settings, kept per user in an INI file. Each value keeps its type across
// runs: a number written is read back as a number, a text as a text ("0123" stays text).

#include <QString>
#include <QtGlobal>

class SettingsStore {
public:
    struct Value {
        enum Kind { Missing, Number, Text } kind = Missing;
        qint32 number = 0;
        QString text;
    };

    // The user's settings file of Taleweave.
    SettingsStore();
    // A settings file of the caller's choice (tests point it into a temporary folder).
    explicit SettingsStore(const QString& iniFile);

    QString fileName() const { return m_file; }

    // `key` is a path of names separated by "/" or "\"; the last name is the value's.
    Value read(const QString& key) const;
    void writeNumber(const QString& key, qint32 value);
    void writeText(const QString& key, const QString& value);
    void remove(const QString& key);
    // False when the file could not be written.
    bool sync();

    // The store in use by the programs; tests may point it elsewhere.
    static SettingsStore& instance();
    static void setInstanceFile(const QString& iniFile); // empty restores the user's file

private:
    void writeRaw(const QString& key, const QString& encoded);

    QString m_file;
    // A write since the last sync() that QSettings could not save.
    bool m_writeFailed = false;
};
