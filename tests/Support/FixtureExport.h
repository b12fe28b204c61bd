#pragma once
// Engine fixtures kept for the web runtime's parity check (scripts/web-parity): when
// TW_EXPORT_FIXTURES names a folder, each fixture that loaded an adventure and typed lines
// leaves there a copy of that adventure and its lines, as "<test>-<function>-<n>.sk" and
// ".txt". Nothing happens without the variable.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace TestSupport {

inline void exportFixture(const QString& adventure, const QStringList& lines)
{
    const QString folder = qEnvironmentVariable("TW_EXPORT_FIXTURES");
    if (folder.isEmpty() || adventure.isEmpty() || lines.isEmpty() || !QFile::exists(adventure))
        return;
    QDir().mkpath(folder);
    static int count = 0;
    QString name = QCoreApplication::applicationName() + u'-' + QString::fromLatin1(QTest::currentTestFunction())
                   + u'-' + QString::number(++count);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    const QString base = QDir(folder).filePath(name);
    QFile::remove(base + QStringLiteral(".sk"));
    if (!QFile::copy(adventure, base + QStringLiteral(".sk")))
        return;
    QFile out(base + QStringLiteral(".txt"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write((lines.join(u'\n') + u'\n').toUtf8());
}

} // namespace TestSupport
