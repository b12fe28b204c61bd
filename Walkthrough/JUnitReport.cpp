/*
 * Builds a JUnit XML report in memory. It first counts failures, errors and total time over the
 * cases, then writes one testsuites element around a single testsuite that holds one testcase per
 * case. The counts and the time are repeated on both levels. The suite name, case names, messages,
 * details and hostname pass through xmlSafe before they are written.
 */
#include "Walkthrough/JUnitReport.h"

#include "Common/XmlText.h"

#include <QXmlStreamWriter>

namespace Walkthrough {

QByteArray junitXml(const QString& suite, const QList<CaseReport>& cases, const QDateTime& timestamp,
                    const QString& hostname)
{
    // A Failed case counts as a failure and a Broken one as an error, since a bool adds as 0 or 1;
    // outcomes Passed, Failed, Broken, Failed give failures 2 and errors 1.
    int failures = 0, errors = 0;
    double total = 0;
    for (const CaseReport& c : cases) {
        failures += c.outcome == CaseReport::Failed;
        errors += c.outcome == CaseReport::Broken;
        total += c.seconds;
    }
    // Times are written in seconds with three decimals, so 1.5 becomes "1.500".
    const auto seconds = [](double s) { return QString::number(s, 'f', 3); };

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("testsuites"));
    w.writeAttribute(QStringLiteral("name"), xmlSafe(suite));
    w.writeAttribute(QStringLiteral("tests"), QString::number(cases.size()));
    w.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    w.writeAttribute(QStringLiteral("errors"), QString::number(errors));
    w.writeAttribute(QStringLiteral("time"), seconds(total));
    w.writeStartElement(QStringLiteral("testsuite"));
    w.writeAttribute(QStringLiteral("name"), xmlSafe(suite));
    w.writeAttribute(QStringLiteral("package"), QStringLiteral("walkthroughs"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
    // The timestamp is converted to UTC and written with neither a zone suffix nor milliseconds.
    w.writeAttribute(QStringLiteral("timestamp"), timestamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    // An empty hostname is written as localhost.
    w.writeAttribute(QStringLiteral("hostname"), xmlSafe(hostname.isEmpty() ? QStringLiteral("localhost") : hostname));
    w.writeAttribute(QStringLiteral("tests"), QString::number(cases.size()));
    w.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    w.writeAttribute(QStringLiteral("errors"), QString::number(errors));
    w.writeAttribute(QStringLiteral("time"), seconds(total));
    w.writeEmptyElement(QStringLiteral("properties"));
    for (const CaseReport& c : cases) {
        w.writeStartElement(QStringLiteral("testcase"));
        w.writeAttribute(QStringLiteral("name"), xmlSafe(c.name));
        w.writeAttribute(QStringLiteral("classname"), QStringLiteral("walkthroughs"));
        w.writeAttribute(QStringLiteral("time"), seconds(c.seconds));
        // A passed case stays an empty testcase. Any other case gets one child: a failure of type
        // TurnDiffers when it Failed, or an error of type NotRun when it is Broken, with its
        // message as an attribute and its details as text.
        if (c.outcome != CaseReport::Passed) {
            const bool failed = c.outcome == CaseReport::Failed;
            w.writeStartElement(failed ? QStringLiteral("failure") : QStringLiteral("error"));
            w.writeAttribute(QStringLiteral("message"), xmlSafe(c.message));
            w.writeAttribute(QStringLiteral("type"), failed ? QStringLiteral("TurnDiffers") : QStringLiteral("NotRun"));
            w.writeCharacters(xmlSafe(c.details));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEmptyElement(QStringLiteral("system-out"));
    w.writeEmptyElement(QStringLiteral("system-err"));
    // The first end closes testsuite after its system-out and system-err elements, and the second
    // closes testsuites.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

} // namespace Walkthrough
