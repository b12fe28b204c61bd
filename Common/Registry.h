#pragma once
// The program's per-user values, under a root key and a subkey as the classic registry
// has them, kept in the settings store.

#include <QString>
#include <QVariant>

inline constexpr qint32 HKEY_CURRENT_USER = qint32(0x80000001u);
inline const QString TaleweaveKey = QStringLiteral("Software\\Taleweave");

// A text or a 32-bit number; the empty text when the value is missing or of another kind.
QVariant GetRegValue(qint32 lRootKey, const QString& sSubKey, const QString& sValueName);

// A number or a Boolean is stored as a number (True as -1), anything else as its text,
// exactly as given. A number outside the 32-bit range raises error 6 (overflow).
void SetRegValue(qint32 lRootKey, const QString& sSubKey, const QString& sValueName, const QVariant& vValue);
