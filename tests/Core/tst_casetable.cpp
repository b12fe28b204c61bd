// The engine core's case table against Qt's own case mapping: every 16-bit code unit and
// every code point beyond, lower and upper case and the folding of case-insensitive compares,
// then whole texts. A mismatch means the table was generated from another Qt: regenerate it
// with `make casetable`.

#include "Core/CaseTable.h"
#include "Platform/QtText.h"
#include "Core/Text.h"

#include <QRandomGenerator>
#include <QTest>

using Core::CaseSensitivity;
using Core::Text;
using Core::TextView;
using Core::fromQString;
using Core::toQString;

namespace {

enum class Direction { Lower, Upper };

QString qtMapped(const QString& s, Direction d)
{
    return d == Direction::Lower ? s.toLower() : s.toUpper();
}

Text coreMapped(const Text& t, Direction d)
{
    return d == Direction::Lower ? t.toLower() : t.toUpper();
}

QString hexUnits(const QString& s)
{
    QStringList units;
    for (const QChar c : s)
        units << QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return units.join(u' ');
}

int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Mismatches are gathered, and the first few named, so that one failure shows the pattern.
struct Mismatches {
    int count = 0;
    QStringList shown;
    void add(const QString& what)
    {
        if (++count <= 8)
            shown << what;
    }
    QByteArray report() const
    {
        return QStringLiteral("%1 mismatches, first: %2").arg(count).arg(shown.join(QStringLiteral("; "))).toUtf8();
    }
};

bool endsInHighSurrogate(const QString& s)
{
    return !s.isEmpty() && s.back().isHighSurrogate();
}

QString fromCodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

Q_DECLARE_METATYPE(Direction)

class TestCaseTable : public QObject {
    Q_OBJECT
private slots:
    void knownMappings_data();
    void knownMappings();
    void everyCodeUnit_data();
    void everyCodeUnit();
    void everyAstralCodePoint_data();
    void everyAstralCodePoint();
    void foldingOfEveryCodePoint();
    void caseInsensitiveCompareOfEveryCodeUnit();
    void caseInsensitiveCompare_data();
    void caseInsensitiveCompare();
    void wholeTexts_data();
    void wholeTexts();
    void inPlace_data();
    void inPlace();
    void randomTexts();
};

// What the engine depends on, stated without Qt: these are the results a C library's case
// mapping does not give.
void TestCaseTable::knownMappings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::newRow("dotted capital I") << QStringLiteral("\u0130") << QStringLiteral("i\u0307") << QStringLiteral("\u0130");
    QTest::newRow("sharp s") << QStringLiteral("\u00DF") << QStringLiteral("\u00DF") << QStringLiteral("SS");
    QTest::newRow("capital sharp s") << QStringLiteral("\u1E9E") << QStringLiteral("\u00DF") << QStringLiteral("\u1E9E");
    QTest::newRow("ligature ffi") << QStringLiteral("\uFB03") << QStringLiteral("\uFB03") << QStringLiteral("FFI");
    QTest::newRow("iota with dialytika and tonos")
        << QStringLiteral("\u0390") << QStringLiteral("\u0390") << QStringLiteral("\u0399\u0308\u0301");
    QTest::newRow("final sigma is no context")
        << QStringLiteral("\u039F\u03A3") << QStringLiteral("\u03BF\u03C3") << QStringLiteral("\u039F\u03A3");
    QTest::newRow("Deseret") << QString::fromUcs4(U"\U00010400") << QString::fromUcs4(U"\U00010428")
                             << QString::fromUcs4(U"\U00010400");
    QTest::newRow("Adlam") << QString::fromUcs4(U"\U0001E922") << QString::fromUcs4(U"\U0001E922")
                           << QString::fromUcs4(U"\U0001E900");
    QTest::newRow("Kelvin sign") << QStringLiteral("\u212A") << QStringLiteral("k") << QStringLiteral("\u212A");
}

void TestCaseTable::knownMappings()
{
    QFETCH(QString, text);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QCOMPARE(toQString(fromQString(text).toLower()), lower);
    QCOMPARE(toQString(fromQString(text).toUpper()), upper);
}

void TestCaseTable::everyCodeUnit_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::newRow("lower") << Direction::Lower;
    QTest::newRow("upper") << Direction::Upper;
}

// Each of the 65536 code units as a text of its own, lone surrogates included.
void TestCaseTable::everyCodeUnit()
{
    QFETCH(Direction, direction);
    Mismatches bad;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QString qt = qtMapped(QString(QChar(char16_t(c))), direction);
        const QString core = toQString(coreMapped(Text(1, char16_t(c)), direction));
        if (core != qt)
            bad.add(QStringLiteral("U+%1: %2, Qt %3").arg(uint(c), 4, 16, QLatin1Char('0')).arg(hexUnits(core), hexUnits(qt)));
    }
    QVERIFY2(bad.count == 0, bad.report().constData());
}

void TestCaseTable::everyAstralCodePoint_data()
{
    everyCodeUnit_data();
}

void TestCaseTable::everyAstralCodePoint()
{
    QFETCH(Direction, direction);
    Mismatches bad;
    int changed = 0;
    for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
        const QString text = fromCodePoint(c);
        const QString qt = qtMapped(text, direction);
        const QString core = toQString(coreMapped(fromQString(text), direction));
        if (qt != text)
            ++changed;
        if (core != qt)
            bad.add(QStringLiteral("U+%1: %2, Qt %3").arg(uint(c), 5, 16, QLatin1Char('0')).arg(hexUnits(core), hexUnits(qt)));
    }
    QVERIFY2(bad.count == 0, bad.report().constData());
    // Qt maps letters beyond U+FFFF too (Deseret, Osage, Adlam, ...): the table covers them.
    QVERIFY(changed > 100);
}

void TestCaseTable::foldingOfEveryCodePoint()
{
    Mismatches bad;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const char32_t qt = QChar::toCaseFolded(c);
        const char32_t core = Core::CaseTable::fold(c);
        if (core != qt)
            bad.add(QStringLiteral("U+%1: %2, Qt %3").arg(uint(c), 4, 16, QLatin1Char('0')).arg(uint(core), 0, 16).arg(uint(qt), 0, 16));
    }
    QVERIFY2(bad.count == 0, bad.report().constData());
}

// Every code unit against its own lower case, upper case and neighbours, case-insensitively.
void TestCaseTable::caseInsensitiveCompareOfEveryCodeUnit()
{
    Mismatches bad;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QString a{QChar(char16_t(c))};
        for (const QString& b : QStringList{a.toLower(), a.toUpper(), QString(QChar(char16_t(c ^ 1))), QString(QChar(char16_t(c + 32)))}) {
            const int qt = sign(a.compare(b, Qt::CaseInsensitive));
            const int core = sign(fromQString(a).compare(fromQString(b), CaseSensitivity::Insensitive));
            if (core != qt)
                bad.add(QStringLiteral("%1 against %2: %3, Qt %4").arg(hexUnits(a), hexUnits(b)).arg(core).arg(qt));
        }
    }
    QVERIFY2(bad.count == 0, bad.report().constData());
}

void TestCaseTable::caseInsensitiveCompare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("the chooser's Cancel") << QStringLiteral("CANCEL") << QStringLiteral("Cancel");
    QTest::newRow("a longer name") << QStringLiteral("Cancelled") << QStringLiteral("Cancel");
    QTest::newRow("a shorter name") << QStringLiteral("Canc") << QStringLiteral("Cancel");
    QTest::newRow("empty") << QString() << QStringLiteral("Cancel");
    QTest::newRow("both empty") << QString() << QString();
    QTest::newRow("sharp s is no ss") << QStringLiteral("\u00DF") << QStringLiteral("ss");
    QTest::newRow("sharp s and its capital") << QStringLiteral("\u00DF") << QStringLiteral("\u1E9E");
    QTest::newRow("Kelvin sign") << QStringLiteral("\u212A") << QStringLiteral("k");
    QTest::newRow("long s") << QStringLiteral("\u017F") << QStringLiteral("S");
    QTest::newRow("sigmas") << QStringLiteral("\u03A3") << QStringLiteral("\u03C2");
    QTest::newRow("Deseret pair") << QString::fromUcs4(U"\U00010400x") << QString::fromUcs4(U"\U00010428X");
    QTest::newRow("Deseret against another") << QString::fromUcs4(U"\U00010400") << QString::fromUcs4(U"\U00010429");
    QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xDC00) << QStringLiteral("A") + QChar(0xDC00);
    QTest::newRow("lone high against low") << QString(QChar(0xD801)) << QString(QChar(0xDC28));
    QTest::newRow("ordering beyond ASCII") << QStringLiteral("\u00E9") << QStringLiteral("z");
}

void TestCaseTable::caseInsensitiveCompare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(sign(fromQString(a).compare(fromQString(b), CaseSensitivity::Insensitive)),
             sign(a.compare(b, Qt::CaseInsensitive)));
    QCOMPARE(sign(fromQString(b).compare(fromQString(a), CaseSensitivity::Insensitive)),
             sign(b.compare(a, Qt::CaseInsensitive)));
}

// Texts whose mapping grows, meets surrogates without partners, or changes late or never.
void TestCaseTable::wholeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QStringLiteral("Take the LAMP");
    QTest::newRow("nothing to change") << QStringLiteral("lamp 12 _");
    QTest::newRow("grows in lower") << QStringLiteral("\u0130stanbul \u0130\u0130");
    QTest::newRow("grows in upper") << QStringLiteral("stra\u00DFe \uFB03 \u0390");
    QTest::newRow("title case letters") << QStringLiteral("\u01C5\u01C4\u01C6\u01F2");
    QTest::newRow("astral letters") << QString::fromUcs4(U"\U00010400\U00010428a\U000104B0\U0001E900");
    QTest::newRow("lone low before a change") << QChar(0xDC00) + QStringLiteral("AB");
    QTest::newRow("lone low after a change") << QStringLiteral("A") + QChar(0xDC00) + QStringLiteral("b");
    QTest::newRow("lone high inside after a change") << QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B");
    QTest::newRow("lone high inside, nothing changes") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    QTest::newRow("high surrogates at the end") << QStringLiteral("Ab") + QChar(0xD801) + QChar(0xD801);
    QTest::newRow("pair then high at the end") << QString::fromUcs4(U"\U00010400") + QChar(0xD801);
    QTest::newRow("reversed pair") << QStringLiteral("X") + QChar(0xDC00) + QChar(0xD801) + QStringLiteral("Y");
    QTest::newRow("change at the end") << QStringLiteral("abc\u00C9");
    QTest::newRow("mixed scripts") << QStringLiteral("\u0414\u043E\u043C \u1F00\u1F88 \u0531\u0587 \u10A0");
}

void TestCaseTable::wholeTexts()
{
    QFETCH(QString, text);
    QCOMPARE(hexUnits(toQString(fromQString(text).toLower())), hexUnits(text.toLower()));
    QCOMPARE(hexUnits(toQString(fromQString(text).toUpper())), hexUnits(text.toUpper()));
    // Qt maps a temporary in place by another path (the engine lower-cases temporaries too);
    // it gives the same but where the text grows and ends in a high surrogate: see inPlace().
    if (!endsInHighSurrogate(text)) {
        QCOMPARE(hexUnits(toQString(fromQString(text).toLower())), hexUnits(QString(text).toLower()));
        QCOMPARE(hexUnits(toQString(fromQString(text).toUpper())), hexUnits(QString(text).toUpper()));
    }
}

// Where Qt's two paths part: a text that grows and ends in a high surrogate without its
// partner. Mapped as a temporary, Qt turns that surrogate into U+FFFD; mapped otherwise it
// keeps it, as it keeps it in any text that does not grow. The core always keeps it. Texts
// from the adventure file never hold such a surrogate (they are read from UTF-8).
void TestCaseTable::inPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lower");
    QTest::newRow("dotted I, lower") << QStringLiteral("İA") + QChar(0xD800) << true;
    QTest::newRow("sharp s, upper") << QStringLiteral("ß ") + QChar(0xDAD4) << false;
    QTest::newRow("iota, upper") << QStringLiteral("ΐ") + QChar(0xDB67) << false;
}

void TestCaseTable::inPlace()
{
    QFETCH(QString, text);
    QFETCH(bool, lower);
    const QString kept = lower ? text.toLower() : text.toUpper();
    const QString temporary = lower ? QString(text).toLower() : QString(text).toUpper();
    QCOMPARE(kept.back(), text.back());
    QCOMPARE(temporary.back(), QChar(QChar::ReplacementCharacter));
    const Text core = lower ? fromQString(text).toLower() : fromQString(text).toUpper();
    QCOMPARE(hexUnits(toQString(core)), hexUnits(kept));
}

// Texts drawn (with a fixed seed) from the units that matter: plain letters, letters whose
// mapping grows, surrogates with and without partners, astral letters and any BMP unit.
void TestCaseTable::randomTexts()
{
    QRandomGenerator rng(20261216);
    const QString pool = QStringLiteral("aZ \u0130\u00DF\u1E9E\uFB03\u0390\u03A3\u01C5\u212A\u017F")
                         + QString::fromUcs4(U"\U00010400\U00010428\U0001E900");
    Mismatches bad;
    for (int n = 0; n < 5000; ++n) {
        QString s;
        const int length = int(rng.bounded(12));
        for (int i = 0; i < length; ++i) {
            switch (rng.bounded(4)) {
            case 0: s += pool[qsizetype(rng.bounded(quint32(pool.size())))]; break;
            case 1: s += QChar(char16_t(0xD800 + rng.bounded(0x800u))); break;
            case 2: s += QChar(char16_t(rng.bounded(0x10000u))); break;
            default: s += QChar(char16_t(u'A' + rng.bounded(26u))); break;
            }
        }
        const Text t = fromQString(s);
        if (toQString(t.toLower()) != s.toLower())
            bad.add(QStringLiteral("lower of %1").arg(hexUnits(s)));
        if (toQString(t.toUpper()) != s.toUpper())
            bad.add(QStringLiteral("upper of %1").arg(hexUnits(s)));
        if (!endsInHighSurrogate(s)
            && (toQString(t.toLower()) != QString(s).toLower() || toQString(t.toUpper()) != QString(s).toUpper()))
            bad.add(QStringLiteral("mapping in place of %1").arg(hexUnits(s)));
        const QString other = rng.bounded(2) ? s.toUpper() : s.toLower();
        if (sign(t.compare(fromQString(other), CaseSensitivity::Insensitive)) != sign(s.compare(other, Qt::CaseInsensitive)))
            bad.add(QStringLiteral("compare of %1").arg(hexUnits(s)));
    }
    QVERIFY2(bad.count == 0, bad.report().constData());
}

QTEST_GUILESS_MAIN(TestCaseTable)
#include "tst_casetable.moc"
