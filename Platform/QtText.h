#pragma once
// The host boundary's conversions between the engine core's text and Qt's. Only Qt-side code
// includes this; the core itself never does.

#include "Core/Text.h"

#include <QString>
#include <QStringView>

namespace Core {

inline QString toQString(TextView text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), text.size());
}

inline Text fromQString(QStringView text)
{
    return Text(text.utf16(), text.size());
}

// The same characters seen in place, without a copy; valid while the text viewed lives.
inline TextView viewOf(QStringView text)
{
    return TextView(text.utf16(), text.size());
}

inline QStringView qViewOf(TextView text)
{
    return QStringView(text.data(), text.size());
}

} // namespace Core
