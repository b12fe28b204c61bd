#include "Platform/SettingsStore.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

// QSettings' INI format keeps no types, so every value carries its kind in front.
const QString numberPrefix = QStringLiteral("dword:");
const QString textPrefix = QStringLiteral("sz:");

QString userFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Taleweave"),
                     QStringLiteral("Taleweave"))
        .fileName();
}

// QSettings only knows "/" as the group separator.
QString settingsKey(const QString& key)
{
    QString result = key;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// A key made only of separators names no value; QSettings would treat it as the root.
bool namesValue(const QString& key)
{
    for (const QChar c : key) {
        if (c != QLatin1Char('/'))
            return true;
    }
    return false;
}

SettingsStore::Value decode(const QVariant& stored)
{
    SettingsStore::Value value;
    // Anything QSettings parsed into another type (a list, a @Variant) is not ours.
    if (stored.typeId() != QMetaType::QString)
        return value;
    const QString raw = stored.toString();
    if (raw.startsWith(textPrefix)) {
        value.kind = SettingsStore::Value::Text;
        value.text = raw.mid(textPrefix.size());
    } else if (raw.startsWith(numberPrefix)) {
        // toInt() alone would accept blanks and a "+" sign; only what we write is a number.
        static const QRegularExpression digits(QStringLiteral("\\A-?[0-9]+\\z"));
        const QString number = raw.mid(numberPrefix.size());
        bool ok = false;
        const qint32 parsed = digits.match(number).hasMatch() ? number.toInt(&ok, 10) : 0;
        if (ok) {
            value.kind = SettingsStore::Value::Number;
            value.number = parsed;
        }
    }
    return value;
}

} // namespace

SettingsStore::SettingsStore() : m_file(userFile()) {}

SettingsStore::SettingsStore(const QString& iniFile) : m_file(iniFile) {}

// A QSettings per call re-reads the file, so a value written by another store or an
// earlier run is always seen, and each write reaches the file at once.
SettingsStore::Value SettingsStore::read(const QString& key) const
{
    const QString name = settingsKey(key);
    if (!namesValue(name))
        return {};
    const QSettings settings(m_file, QSettings::IniFormat);
    return decode(settings.value(name));
}

void SettingsStore::writeNumber(const QString& key, qint32 value)
{
    writeRaw(key, numberPrefix + QString::number(value));
}

void SettingsStore::writeText(const QString& key, const QString& value)
{
    writeRaw(key, textPrefix + value);
}

void SettingsStore::writeRaw(const QString& key, const QString& encoded)
{
    const QString name = settingsKey(key);
    if (!namesValue(name))
        return;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(name, encoded);
    settings.sync();
    m_writeFailed |= settings.status() != QSettings::NoError;
}

void SettingsStore::remove(const QString& key)
{
    const QString name = settingsKey(key);
    if (!namesValue(name))
        return;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.remove(name);
    settings.sync();
    m_writeFailed |= settings.status() != QSettings::NoError;
}

bool SettingsStore::sync()
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.sync();
    const bool ok = !m_writeFailed && settings.status() == QSettings::NoError;
    m_writeFailed = false;
    return ok;
}

SettingsStore& SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

void SettingsStore::setInstanceFile(const QString& iniFile)
{
    SettingsStore& store = instance();
    store.m_file = iniFile.isEmpty() ? userFile() : iniFile;
    store.m_writeFailed = false;
}
