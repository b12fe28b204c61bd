/*
 * Maps the classic registry calls onto the settings store under the key
 * "HKEY_CURRENT_USER/subkey/name". Any other root, or an empty name, produces no key: a read then
 * returns the empty text and a write does nothing. A write stores a number or a text depending on
 * the QVariant's type.
 */
#include "Common/Registry.h"

#include "Platform/Database/QtVbError.h"
#include "Platform/SettingsStore.h"

#include <cmath>

namespace {

// Only the current user's root is kept; other roots have no values.
QString settingsKey(qint32 root, const QString& subKey, const QString& name)
{
    if (root != HKEY_CURRENT_USER || name.isEmpty())
        return {};
    // For example, subkey "Software\Taleweave" and name "Font" give
    // "HKEY_CURRENT_USER/Software\Taleweave/Font", with the backslash kept.
    return QStringLiteral("HKEY_CURRENT_USER/") + subKey + u'/' + name;
}

} // namespace

QVariant GetRegValue(qint32 lRootKey, const QString& sSubKey, const QString& sValueName)
{
    const QString key = settingsKey(lRootKey, sSubKey, sValueName);
    if (key.isEmpty())
        return QString();
    const SettingsStore::Value v = SettingsStore::instance().read(key);
    switch (v.kind) {
    case SettingsStore::Value::Number: return QVariant(v.number);
    case SettingsStore::Value::Text: return QVariant(v.text);
    case SettingsStore::Value::Missing: break;
    }
    return QString();
}

void SetRegValue(qint32 lRootKey, const QString& sSubKey, const QString& sValueName, const QVariant& vValue)
{
    const QString key = settingsKey(lRootKey, sSubKey, sValueName);
    if (key.isEmpty())
        return;
    SettingsStore& store = SettingsStore::instance();
    switch (vValue.typeId()) {
    case QMetaType::Bool:
        store.writeNumber(key, vValue.toBool() ? -1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // Rounded to the nearest whole number, a half to the even neighbour.
        const double rounded = std::nearbyint(vValue.toDouble());
        // The test is written negated so that NaN also fails, since every comparison with NaN is
        // false. Infinities fail too. For example, 2.5 becomes 2 and 3.5 becomes 4.
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
            throw VbError::overflow();
        store.writeNumber(key, qint32(rounded));
        return;
    }
    default:
        store.writeText(key, vValue.toString());
    }
}
