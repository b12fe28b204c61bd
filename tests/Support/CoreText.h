#pragma once
// The engine core's text in QtTest: QCOMPARE compares a Core::Text with a QString (either
// way round) or with another Core::Text, and prints it as Qt prints a QString.

#include "Platform/QtText.h"

#include <QString>
#include <QTest>

namespace QTest {

template <>
inline char* toString(const Core::Text& text)
{
    return QTest::toString(Core::toQString(text));
}

inline bool qCompare(const Core::Text& t1, const QString& t2, const char* actual, const char* expected,
                     const char* file, int line)
{
    return qCompare(Core::toQString(t1), t2, actual, expected, file, line);
}

inline bool qCompare(const QString& t1, const Core::Text& t2, const char* actual, const char* expected,
                     const char* file, int line)
{
    return qCompare(t1, Core::toQString(t2), actual, expected, file, line);
}

inline bool qCompare(const Core::Text& t1, const Core::Text& t2, const char* actual, const char* expected,
                     const char* file, int line)
{
    return qCompare(Core::toQString(t1), Core::toQString(t2), actual, expected, file, line);
}

inline bool qCompare(Core::TextView t1, QStringView t2, const char* actual, const char* expected, const char* file,
                     int line)
{
    return qCompare(Core::toQString(t1), t2.toString(), actual, expected, file, line);
}

template <int N>
inline bool qCompare(const Core::Text& t1, const char (&t2)[N], const char* actual, const char* expected,
                     const char* file, int line)
{
    return qCompare(Core::toQString(t1), QString::fromUtf8(t2, N - 1), actual, expected, file, line);
}

} // namespace QTest
