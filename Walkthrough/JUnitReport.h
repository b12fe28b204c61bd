#pragma once
// A JUnit XML report of walkthrough runs, for continuous-integration servers: one test suite,
// one test case per walkthrough.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Walkthrough {

struct CaseReport {
    QString name;
    double seconds = 0;
    enum Outcome { Passed, Failed, Broken } outcome = Passed; // Broken: it could not be run
    QString message; // one line, for a failure or an error
    QString details; // the diff or the reason, for a failure or an error
};

QByteArray junitXml(const QString& suite, const QList<CaseReport>& cases, const QDateTime& timestamp,
                    const QString& hostname);

} // namespace Walkthrough
