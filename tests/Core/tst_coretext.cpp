// The engine core's text helpers give what the Qt calls the engine makes today give, for the
// same input: positions clamped alike, numbers read alike, markers replaced alike.

#include "Common/ClassicText.h"
#include "Core/Decimal.h"
#include "Platform/QtText.h"
#include "Core/Random.h"
#include "Core/Text.h"

#include <QRandomGenerator>
#include <QTest>
#include <QVariant>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

using Core::CaseSensitivity;
using Core::Text;
using Core::TextView;
using Core::fromQString;
using Core::toQString;

namespace {

// Turns a core text or view into a QString so QCOMPARE can set it beside Qt's result and print
// both when they differ.
QString q(TextView t)
{
    return toQString(t);
}

// Compare functions promise only the sign of their result, so -3 and -1 both become -1 before the
// core and Qt are compared.
int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Qt warns when arg() finds no marker, or more texts than markers; the core does not. The
// warning is no part of the result, so it is kept quiet while Qt's result is taken.
struct QuietArg {
    // Swaps in a handler that drops every message and keeps the one it replaced; the destructor
    // puts that back, so the silence lasts only for the enclosing block.
    QuietArg() : previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~QuietArg() { qInstallMessageHandler(previous); }
    // Copying is deleted so the earlier handler is put back exactly once.
    QuietArg(const QuietArg&) = delete;
    QuietArg& operator=(const QuietArg&) = delete;
    QtMessageHandler previous;
};

} // namespace

class TestCoreText : public QObject {
    Q_OBJECT
private slots:
    void leftAndMid_data();
    void leftAndMid();
    void indexOf_data();
    void indexOf();
    void containsStartsAndEnds();
    void chopTruncateRemove_data();
    void chopTruncateRemove();
    void spaceOfEveryCodeUnit();
    void trimmed_data();
    void trimmed();
    void blanks_data();
    void blanks();
    void toLongLong_data();
    void toLongLong();
    void number_data();
    void number();
    void argText_data();
    void argText();
    void argNumbers();
    void argSeveral_data();
    void argSeveral();
    void toUcs4_data();
    void toUcs4();
    void compareSensitive_data();
    void compareSensitive();
    void tokenize_data();
    void tokenize();
    void joinAndConcatenate();
    void utf8_data();
    void utf8();
    void latin1();
    void hashing();
    void randomDraws_data();
    void randomDraws();
    void decimalText_data();
    void decimalText();
    void decimalTextOfManyNumbers();
    void decimalTextWhateverTheLocale();
};

// Ten positions by eight counts gives 80 rows over the eight units of north 12. The positions
// cover negative, zero, inside, exactly the length, one past and far past.
void TestCoreText::leftAndMid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("n");
    const QString t = QStringLiteral("north 12");
    for (int pos : {-10, -3, -1, 0, 1, 4, 7, 8, 9, 20})
        for (int n : {-5, -1, 0, 1, 3, 8, 9, 100})
            QTest::addRow("%d,%d", pos, n) << t << pos << n;
    // An empty text with a positive count, and with a negative position and count, where clamping
    // has nothing to keep.
    QTest::newRow("empty") << QString() << 0 << 1;
    QTest::newRow("empty, negative") << QString() << -1 << -1;
}

void TestCoreText::leftAndMid()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, n);
    const Text t = fromQString(text);
    // Each call is checked on the owning text and on a view of it, and mid also with its count
    // left out.
    QCOMPARE(q(t.left(n)), text.left(n));
    QCOMPARE(q(TextView(t).left(n)), QStringView(text).left(n).toString());
    QCOMPARE(q(t.mid(position, n)), text.mid(position, n));
    QCOMPARE(q(TextView(t).mid(position, n)), QStringView(text).mid(position, n).toString());
    QCOMPARE(q(t.mid(position)), text.mid(position));
}

void TestCoreText::indexOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("from");
    // Ten units, so -10 starts at the first unit, -11 and -20 lie before it, and 10, 11 and 30 lie
    // at or past the end. The needles include multi-unit ones, an absent one and the empty one.
    const QString t = QStringLiteral("go n_ n\r\n_");
    for (const QString& needle : {QStringLiteral(" "), QStringLiteral("_"), QStringLiteral("\r\n"), QStringLiteral("x"),
                                  QStringLiteral("n_ n"), QString()})
        for (int from : {-20, -11, -10, -3, -1, 0, 1, 3, 9, 10, 11, 30})
            QTest::addRow("[%s] from %d", qPrintable(needle), from) << t << needle << from;
    QTest::newRow("empty text") << QString() << QStringLiteral(" ") << 0;
    QTest::newRow("empty text, empty needle") << QString() << QString() << 0;
}

void TestCoreText::indexOf()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, from);
    const Text t = fromQString(text);
    // The single-unit overload is held to Qt for every start, even one further back than the text.
    // With 10 units and a start of -20 it must answer as Qt does, while the text overload below is
    // expected to return -1.
    if (needle.size() == 1)
        QCOMPARE(t.indexOf(needle[0].unicode(), from), text.indexOf(needle[0], from));
    // For a one-unit needle and a start further back than the text is long, Qt counts the
    // start from the end twice; the engine never searches so, and the core finds nothing there.
    if (needle.size() == 1 && from < -text.size())
        QCOMPARE(t.indexOf(fromQString(needle), from), -1);
    else
        QCOMPARE(t.indexOf(fromQString(needle), from), text.indexOf(needle, from));
}

void TestCoreText::containsStartsAndEnds()
{
    // Eight units ending in CR LF. The reversed pair LF CR is absent though both its units occur,
    // and the text ends with LF but not CR.
    const QString s = QStringLiteral("look _\r\n");
    const Text t = fromQString(s);
    QCOMPARE(t.contains(u'_'), s.contains(u'_'));
    QCOMPARE(t.contains(u'x'), s.contains(u'x'));
    QCOMPARE(t.contains(TextView(u"\r\n")), s.contains(QStringLiteral("\r\n")));
    QCOMPARE(t.contains(TextView(u"\n\r")), s.contains(QStringLiteral("\n\r")));
    QCOMPARE(t.startsWith(u'l'), s.startsWith(u'l'));
    QCOMPARE(t.startsWith(u'-'), s.startsWith(u'-'));
    QCOMPARE(t.endsWith(u'\n'), s.endsWith(u'\n'));
    QCOMPARE(t.endsWith(u'\r'), s.endsWith(u'\r'));
    // Default-constructed texts and views must answer like Qt's null strings: no first or last
    // unit, nothing contained.
    QCOMPARE(Text().startsWith(u'-'), QString().startsWith(u'-'));
    QCOMPARE(Text().endsWith(u'\n'), QString().endsWith(u'\n'));
    QCOMPARE(TextView().contains(u' '), QStringView().contains(u' '));
}

void TestCoreText::chopTruncateRemove_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    // a runs from past the start to past the end of the six-unit text abc CR LF space, and b from
    // negative to longer than the text.
    for (int a : {-9, -6, -2, 0, 1, 3, 5, 6, 10})
        for (int b : {-1, 0, 2, 6, 20})
            QTest::addRow("%d,%d", a, b) << a << b;
}

void TestCoreText::chopTruncateRemove()
{
    QFETCH(int, a);
    QFETCH(int, b);
    const QString s = QStringLiteral("abc\r\n ");
    QString qs = s;
    Text t = fromQString(s);
    // Each operation starts from a fresh copy of s, so a wrong result of one cannot carry into the
    // next comparison.
    qs.chop(a);
    t.chop(a);
    QCOMPARE(q(t), qs);
    qs = s;
    t = fromQString(s);
    qs.truncate(a);
    t.truncate(a);
    QCOMPARE(q(t), qs);
    qs = s;
    t = fromQString(s);
    qs.remove(a, b);
    t.remove(a, b);
    QCOMPARE(q(t), qs);
    // A view chops only what it has.
    if (a >= 0 && a <= s.size()) {
        // Assigning t inside the constructor call refreshes it before v is made from it, so the
        // view starts from the untouched six units.
        TextView v(t = fromQString(s));
        QStringView qv(s);
        v.chop(a);
        qv.chop(a);
        QCOMPARE(q(v), qv.toString());
        v = TextView(t);
        qv = QStringView(s);
        v.truncate(a);
        qv.truncate(a);
        QCOMPARE(q(v), qv.toString());
    }
}

void TestCoreText::spaceOfEveryCodeUnit()
{
    // Walks all 65536 units and fails at the first whose space test differs, naming it as four
    // lower-case hex digits, formatted like U+000a.
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        if (Core::isSpace(char16_t(c)) != QChar(char16_t(c)).isSpace())
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
}

void TestCoreText::trimmed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("all space") << QStringLiteral(" \t\r\n ");
    QTest::newRow("inner kept") << QStringLiteral("  12 : 5  ");
    QTest::newRow("Unicode spaces") << QStringLiteral("\u3000\u2029\u00A0 5\u0085\u202F");
    QTest::newRow("no-break space inside") << QStringLiteral("5\u00A06");
    QTest::newRow("zero width space is no space") << QStringLiteral("\u200B5\u200B");
}

void TestCoreText::trimmed()
{
    QFETCH(QString, text);
    // Checked on the owning text and on a view, since each has its own trimmed.
    QCOMPARE(q(fromQString(text).trimmed()), text.trimmed());
    QCOMPARE(q(TextView(fromQString(text)).trimmed()), QStringView(text).trimmed().toString());
}

void TestCoreText::blanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("word") << QStringLiteral("  get lamp  ");
    QTest::newRow("tabs and breaks kept") << QStringLiteral(" \tlamp\r\n ");
}

// The engine's classic Trim, as Common/ClassicText.h has it.
void TestCoreText::blanks()
{
    QFETCH(QString, text);
    const Text t = fromQString(text);
    // Core::trimmedBlanks gives a view and trimBlanks a new text; each is held to the ClassicText
    // function of the same name.
    QCOMPARE(q(Core::trimmedBlanks(t)), trimmedBlanks(text).toString());
    QCOMPARE(q(Core::trimBlanks(t)), trimBlanks(text));
}

void TestCoreText::toLongLong_data()
{
    QTest::addColumn<QString>("text");
    // The inputs cover signs and a Unicode minus, digit grouping, non-ASCII digits, hex and
    // exponent forms, and both edges of the 64-bit range with one step past each. They also cover
    // spaces inside, embedded NUL units and many kinds of whitespace.
    const QStringList cases{QStringLiteral("5"), QStringLiteral(" 5 "), QStringLiteral("+5"), QStringLiteral("-5"),
                            QStringLiteral("\u22125"), QStringLiteral("1,000"), QStringLiteral("\u0663"),
                            QStringLiteral("0x10"), QStringLiteral("1e3"), QStringLiteral("5.0"), QString(),
                            QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("00012"),
                            QStringLiteral("9223372036854775807"), QStringLiteral("9223372036854775808"),
                            QStringLiteral("-9223372036854775808"), QStringLiteral("-9223372036854775809"),
                            QStringLiteral("99999999999999999999999"), QStringLiteral("\u00A07"),
                            QStringLiteral("\uFF15"), QStringLiteral("\t5\n"), QStringLiteral("\v5\f"),
                            QStringLiteral("\r5"), QStringLiteral("+ 5"), QStringLiteral("- 5"), QStringLiteral("--5"),
                            QStringLiteral("+-5"), QStringLiteral("5 5"), QStringLiteral("12a"), QStringLiteral("a12"),
                            QStringLiteral("\u00B2"), QStringLiteral("-0"), QStringLiteral("\u00855"),
                            QStringLiteral("5") + QChar(0), QStringLiteral("5 ") + QChar(0) + QStringLiteral("x"),
                            QChar(0) + QStringLiteral("5"), QStringLiteral("   ")};
    for (const QString& c : cases)
        QTest::newRow(qPrintable(QStringLiteral("[%1]").arg(c))) << c;
}

void TestCoreText::toLongLong()
{
    QFETCH(QString, text);
    // The flags start opposite, so neither side can pass by leaving its flag untouched: a core
    // that never wrote false would stay true against Qt's false.
    bool qtOk = false, coreOk = !false;
    const qlonglong qt = QStringView(text).toLongLong(&qtOk);
    const long long core = fromQString(text).toLongLong(&coreOk);
    QCOMPARE(coreOk, qtOk);
    QCOMPARE(core, qt);
    // The engine reads its saved flags trimmed first.
    const qlonglong qtTrimmed = QStringView(text).trimmed().toLongLong(&qtOk);
    // The same input read after trimming, through views on both sides; this second read overwrites
    // both flags.
    const long long coreTrimmed = TextView(fromQString(text)).trimmed().toLongLong(&coreOk);
    QCOMPARE(coreOk, qtOk);
    QCOMPARE(coreTrimmed, qtTrimmed);
}

void TestCoreText::number_data()
{
    QTest::addColumn<qlonglong>("n");
    // Zero, small values and the edges of the 32- and 64-bit ranges.
    for (qlonglong n : {0LL, 7LL, -7LL, 255LL, 1024LL, 2147483647LL, -2147483648LL, LLONG_MAX, LLONG_MIN})
        QTest::addRow("%lld", n) << n;
}

void TestCoreText::number()
{
    QFETCH(qlonglong, n);
    QCOMPARE(q(Text::number(n)), QString::number(n));
    // Both sides receive the same narrowed or reinterpreted value, so only formatting is compared:
    // 2147483647 as short is -1, and LLONG_MIN as qulonglong is 9223372036854775808.
    QCOMPARE(q(Text::number(int(n))), QString::number(int(n)));
    QCOMPARE(q(Text::number(short(n))), QString::number(short(n)));
    QCOMPARE(q(Text::number(qulonglong(n))), QString::number(qulonglong(n)));
}

void TestCoreText::argText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("a");
    // Fifteen formats times four texts gives 60 rows. The formats cover the lowest marker,
    // repeated and multi-digit markers, %0, the locale form %L, lone and trailing percent signs, a
    // null format and one with no marker.
    const QStringList formats{QStringLiteral("DEBUG: Turns [%1]\r\n"),
                              QStringLiteral("[%1]=%2  "),
                              QStringLiteral("a %2 b %1 c %1 %0"),
                              QStringLiteral("%10 %1"),
                              QStringLiteral("%99 %100"),
                              QStringLiteral("none"),
                              QString(),
                              QStringLiteral("%"),
                              QStringLiteral("%%1%"),
                              QStringLiteral("100% %1"),
                              QStringLiteral("%L1 and %1"),
                              QStringLiteral("%L"),
                              QStringLiteral("ends with %"),
                              QStringLiteral("%1%1%1"),
                              QStringLiteral("%x%1")};
    for (const QString& f : formats)
        for (const QString& a : {QStringLiteral("X"), QString(), QStringLiteral("%1"), QStringLiteral("%2 %")})
            QTest::newRow(qPrintable(QStringLiteral("%1 <- %2").arg(f, a))) << f << a;
}

void TestCoreText::argText()
{
    QFETCH(QString, format);
    QFETCH(QString, a);
    QString qt;
    {
        const QuietArg quiet;
        // Qt's result is taken inside the block, so its warnings are dropped while the core call
        // and the comparison run with normal reporting.
        qt = format.arg(a);
    }
    QCOMPARE(q(fromQString(format).arg(fromQString(a))), qt);
}

void TestCoreText::argNumbers()
{
    // As the engine writes its debug report and its errors.
    QCOMPARE(q(Text(u"[%1]=%2  ").arg(5).arg(-12)), QStringLiteral("[%1]=%2  ").arg(5).arg(-12));
    // Integer arguments of several widths, including qsizetype, the most negative long long and an
    // unsigned 32-bit value above the signed range.
    QCOMPARE(q(Text(u"flag %1, outside 0 to %2").arg(qlonglong(1025)).arg(1024)),
             QStringLiteral("flag %1, outside 0 to %2").arg(qlonglong(1025)).arg(1024));
    QCOMPARE(q(Text(u"at most %1 characters").arg(qsizetype(50))), QStringLiteral("at most %1 characters").arg(qsizetype(50)));
    QCOMPARE(q(Text(u"loc_exit%1").arg(12)), QStringLiteral("loc_exit%1").arg(12));
    QCOMPARE(q(Text(u"%1").arg(LLONG_MIN)), QStringLiteral("%1").arg(LLONG_MIN));
    QCOMPARE(q(Text(u"%1").arg(quint32(4000000000u))), QStringLiteral("%1").arg(quint32(4000000000u)));
}

void TestCoreText::argSeveral_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("the loader's query") << QStringLiteral(" FROM %1 ORDER BY %2%3");
    QTest::newRow("gaps") << QStringLiteral("a %2 b %5 c %2 %9");
    QTest::newRow("repeated") << QStringLiteral("%1 %1 %3");
    QTest::newRow("zero") << QStringLiteral("%0 %1");
    QTest::newRow("many digits") << QStringLiteral("%123 %1000 %7");
    QTest::newRow("locale marker") << QStringLiteral("%L2 %1");
    QTest::newRow("percent at the end") << QStringLiteral("%1 %");
    QTest::newRow("percent signs") << QStringLiteral("%%1 %x %");
    QTest::newRow("none") << QStringLiteral("plain");
}

void TestCoreText::argSeveral()
{
    QFETCH(QString, format);
    // b is itself a marker, so a replacement that read back its own output would differ from Qt; c
    // closes the loader's query with a placeholder.
    const QString a = QStringLiteral("Status"), b = QStringLiteral("%1"), c = QStringLiteral(" LIMIT ?");
    QString two, three;
    {
        const QuietArg quiet;
        two = format.arg(a, b);
        three = format.arg(a, b, c);
    }
    const Text t = fromQString(format);
    QCOMPARE(q(t.arg(fromQString(a), fromQString(b))), two);
    QCOMPARE(q(t.arg(fromQString(a), fromQString(b), fromQString(c))), three);
}

void TestCoreText::toUcs4_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Save Game 1");
    QTest::newRow("empty") << QString();
    QTest::newRow("pair") << QString::fromUcs4(U"a\U0001F600b");
    // A plain unit, a valid pair, then a low and a high in reversed order, to fix how unpaired
    // units are counted and what they become.
    QTest::newRow("lone surrogates") << QStringLiteral("a") + QChar(0xD800) + QChar(0xDC00) + QChar(0xDC00) + QChar(0xD800);
}

// The saved game's name is measured in code points, as the database counts characters.
void TestCoreText::toUcs4()
{
    QFETCH(QString, text);
    const QList<uint> qt = text.toUcs4();
    const std::u32string core = fromQString(text).toUcs4();
    // Count first, then each code point, so a lone surrogate turned into something else is caught
    // even when the length agrees.
    QCOMPARE(qsizetype(core.size()), qt.size());
    for (qsizetype i = 0; i < qt.size(); ++i)
        QCOMPARE(uint(core[std::size_t(i)]), qt[i]);
}

void TestCoreText::compareSensitive_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("equal") << QStringLiteral("lamp") << QStringLiteral("lamp");
    QTest::newRow("case") << QStringLiteral("Lamp") << QStringLiteral("lamp");
    QTest::newRow("prefix") << QStringLiteral("lam") << QStringLiteral("lamp");
    QTest::newRow("empty") << QString() << QStringLiteral("a");
    QTest::newRow("beyond ASCII") << QStringLiteral("\uFFFF") << QStringLiteral("a");
    // U+10000 is the units D800 DC00, so it sorts below U+FFFF by code units and above it by code
    // points; the core must pick the same order as Qt.
    QTest::newRow("surrogate against high BMP") << QString::fromUcs4(U"\U00010000") << QStringLiteral("\uFFFF");
}

void TestCoreText::compareSensitive()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    const Text ta = fromQString(a), tb = fromQString(b);
    // Both directions, equality and less-than are checked, since each operator could go its own
    // way.
    QCOMPARE(sign(ta.compare(tb)), sign(a.compare(b)));
    QCOMPARE(sign(tb.compare(ta)), sign(b.compare(a)));
    QCOMPARE(ta == tb, a == b);
    QCOMPARE(ta < tb, a < b);
}

void TestCoreText::tokenize_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("words") << QStringLiteral("get the lamp");
    QTest::newRow("runs of blanks") << QStringLiteral("  get   lamp  ");
    QTest::newRow("empty") << QString();
    QTest::newRow("only blanks") << QStringLiteral("    ");
    QTest::newRow("one word") << QStringLiteral("north");
}

void TestCoreText::tokenize()
{
    QFETCH(QString, text);
    QStringList qt;
    // Qt is told to skip empty parts; the core's tokenize takes no such flag, so matching on runs
    // of blanks shows it drops empty parts by itself.
    for (const QStringView w : QStringView(text).tokenize(u' ', Qt::SkipEmptyParts))
        qt << w.toString();
    QStringList core;
    const Text t = fromQString(text);
    for (const TextView w : TextView(t).tokenize(u' '))
        core << q(w);
    QCOMPARE(core, qt);
}

void TestCoreText::joinAndConcatenate()
{
    const std::vector<Text> parts{Text(u"1:5"), Text(u"30:12"), Text(u"38:4")};
    // Three parts joined with two spaces give 1:5  30:12  38:4; an empty list gives an empty text.
    QCOMPARE(q(Core::join(parts, u"  ")), QStringList({"1:5", "30:12", "38:4"}).join(QStringLiteral("  ")));
    QCOMPARE(q(Core::join({}, u"  ")), QStringList().join(QStringLiteral("  ")));
    // Builds a line from Text, literals and a single unit, then appends a unit and a view,
    // covering each + and += form used.
    Text line = Text(u"Game ") + Text(u"one") + u" loaded";
    line += u'!';
    line += TextView(u"\r\n");
    QCOMPARE(q(line), QStringLiteral("Game one loaded!\r\n"));
    QCOMPARE(q(u"[" + Text(u"look") + u']'), QStringLiteral("[look]"));
    // Mixed comparisons of Text, TextView and literals; rede against red differs only in length,
    // so a prefix must not count as equal.
    QVERIFY(Text(u"_ _") == u"_ _");
    QVERIFY(TextView(u"r") == Text(u"r"));
    QVERIFY(Text(u"rede") != TextView(u"red"));
}

void TestCoreText::utf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Taleweave");
    QTest::newRow("accents and CJK") << QStringLiteral("caf\u00E9 \u6F22\u5B57 \u0130");
    QTest::newRow("astral") << QString::fromUcs4(U"\U0001F600\U00010400");
    QTest::newRow("lone surrogates") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
    QTest::newRow("empty") << QString();
}

void TestCoreText::utf8()
{
    QFETCH(QString, text);
    const std::string core = fromQString(text).toUtf8();
    const QByteArray qt = text.toUtf8();
    // Bytes must match exactly, and reading Qt's bytes back must give Qt's text, lone surrogates
    // included.
    QCOMPARE(QByteArray(core.data(), qsizetype(core.size())), qt);
    QCOMPARE(q(Text::fromUtf8(std::string_view(qt.constData(), std::size_t(qt.size())))), QString::fromUtf8(qt));
}

void TestCoreText::latin1()
{
    std::string all;
    // Every byte value from 1 to 255, each read as the code point of the same value.
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    QCOMPARE(q(Text::fromLatin1(all)), QString::fromLatin1(all.data(), qsizetype(all.size())));
    // Broken UTF-8 reads as Qt reads it.
    const char broken[] = "a\xC3(\xE2\x82\xF0\x9F\x98\x80\xFF\xC0\x80\xED\xA0\x80";
    // sizeof includes the array's closing NUL, so one is taken off.
    const std::string_view b(broken, sizeof broken - 1);
    QCOMPARE(q(Text::fromUtf8(b)), QString::fromUtf8(broken, qsizetype(b.size())));
}

void TestCoreText::hashing()
{
    // The engine's look-ups by word (QHash/QSet of views today).
    std::unordered_map<TextView, int> numbers;
    const Text words(u"lamp north lamp");
    // lamp occurs at two positions; both views hash and compare equal, so the map counts 2 under
    // one key and finds it from a view onto a literal.
    for (const TextView w : TextView(words).tokenize(u' '))
        ++numbers[w];
    QCOMPARE(numbers.size(), std::size_t(2));
    QCOMPARE(numbers[TextView(u"lamp")], 2);
    std::unordered_set<Text> fetched{Text(u"PopulateWords")};
    QVERIFY(fetched.count(Text(u"PopulateWords")) == 1);
}

void TestCoreText::randomDraws_data()
{
    // Zero, small values and both 32-bit extremes.
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {0u, 1u, 2u, 42u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        QTest::addRow("%u", seed) << seed;
}

void TestCoreText::randomDraws()
{
    // The recorded transcripts were played with Qt's seeded generator; the core must draw
    // the very same fractions, and again after a reseed.
    QFETCH(quint32, seed);
    QRandomGenerator qt(seed);
    Core::Random core(seed);
    // Exact equality of doubles, not nearness: every fraction must have the same bits.
    for (int i = 0; i < 2000; ++i)
        QCOMPARE(core.nextDouble(), qt.generateDouble());
    qt.seed(seed ^ 0x5A5A5A5Au);
    // After reseeding, the core must draw what the freshly seeded Qt generator draws.
    core.reseed(seed ^ 0x5A5A5A5Au);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(core.nextDouble(), qt.generateDouble());
}

namespace {

double ofBits(quint64 bits)
{
    // memcpy reinterprets the 64 bits as a double without breaking aliasing rules, so any pattern,
    // not-a-numbers included, can be fed in.
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The loader shows a stored real as QVariant shows it; the core must write the same.
QString qtDecimal(double value)
{
    return QVariant(value).toString();
}

// Null when the core writes what Qt writes, otherwise the number and both texts.
QByteArray decimalMismatch(double value)
{
    const QString core = q(Core::decimalText(value));
    const QString qt = qtDecimal(value);
    // A null QByteArray signals a match, so callers test isNull. On a mismatch the value is
    // printed with 17 significant digits and as the 16 hex digits of its bits, which tell any two
    // doubles apart.
    if (core == qt)
        return {};
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QStringLiteral("%1 (bits %2): core %3, Qt %4")
        .arg(value, 0, 'g', 17)
        .arg(bits, 16, 16, QLatin1Char('0'))
        .arg(core, qt)
        .toUtf8();
}

} // namespace

void TestCoreText::decimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row holds a value and the one text both Qt and the core must write for it.
    const auto row = [](const char* name, double value, const char* text) {
        QTest::newRow(name) << value << QString::fromLatin1(text);
    };
    row("zero", 0.0, "0");
    // Negative zero loses its sign and is written as 0.
    row("negative zero", -0.0, "0");
    row("one", 1.0, "1");
    row("minus one", -1.0, "-1");
    row("a tenth", 0.1, "0.1");
    row("a third", 1.0 / 3, "0.3333333333333333");
    row("two thirds", 2.0 / 3, "0.6666666666666666");
    row("4.35", 4.35, "4.35");
    row("1234.5", 1234.5, "1234.5");
    row("-2.5", -2.5, "-2.5");
    row("100", 100.0, "100");
    // The exponent form only where it is shorter than the plain one; a tie stays plain.
    row("10^4", 1e4, "10000");
    // Plain 100000 has six characters and 1e+05 five, so the exponent wins; for 10^4 both forms
    // have five and the plain one stays. 120000 against 1.2e+05 is six to seven, so plain; 1.2e7
    // is eight to seven, so exponent.
    row("10^5", 1e5, "1e+05");
    row("-10^5", -1e5, "-1e+05");
    row("120000", 120000.0, "120000");
    row("123456", 123456.0, "123456");
    row("10^6", 1e6, "1e+06");
    row("1200000", 1200000.0, "1200000");
    row("1234567", 1234567.0, "1234567");
    row("1.2e7", 1.2e7, "1.2e+07");
    row("10^7", 1e7, "1e+07");
    row("9.5e15", 9.5e15, "9.5e+15");
    row("10^16", 1e16, "1e+16");
    row("10^22", 1e22, "1e+22");
    row("10^23", 1e23, "1e+23");
    row("1.23456789e20", 1.23456789e20, "1.23456789e+20");
    row("10^100", 1e100, "1e+100");
    row("0.001", 0.001, "0.001");
    row("0.00015", 0.00015, "0.00015");
    row("0.0001234", 0.0001234, "0.0001234");
    // Small numbers follow the same count: 0.0001 against 1e-04 is six to five, so exponent.
    // 0.0001234 and 1.234e-04 both have nine characters, so the plain form stays.
    row("10^-4", 1e-4, "1e-04");
    row("-10^-4", -1e-4, "-1e-04");
    row("10^-5", 1e-5, "1e-05");
    row("1.234e-5", 1.234e-5, "1.234e-05");
    row("1.23e-7", 1.23e-7, "1.23e-07");
    row("10^-99", 1e-99, "1e-99");
    row("1.5e-100", 1.5e-100, "1.5e-100");
    // Whole numbers beyond 2^53: the shortest digits, then zeros.
    row("2^53", 9007199254740992.0, "9007199254740992");
    row("2^53 + 2", 9007199254740994.0, "9007199254740994");
    // 2^63 is 9223372036854775808; the shortest digits that read back as it are 9223372036854776,
    // padded with three zeros to the whole number's length.
    row("2^63", 9223372036854775808.0, "9223372036854776000");
    row("12345678901234567890", 12345678901234567890.0, "12345678901234567000");
    row("largest", DBL_MAX, "1.7976931348623157e+308");
    row("least normal", DBL_MIN, "2.2250738585072014e-308");
    row("largest subnormal", std::nextafter(DBL_MIN, 0.0), "2.225073858507201e-308");
    row("least subnormal", std::numeric_limits<double>::denorm_min(), "5e-324");
    row("-least subnormal", -std::numeric_limits<double>::denorm_min(), "-5e-324");
    row("a subnormal", 1e-320, "1e-320");
    row("4.9e-322", 4.9e-322, "4.9e-322");
    // Powers of two whose shortest form lies above the nearest decimal of as many digits.
    row("2^-1017", std::ldexp(1.0, -1017), "7.120236347223045e-307");
    row("2^-808", std::ldexp(1.0, -808), "5.858190679279809e-244");
    // Seventeen digits ending in exactly half of the sixteenth.
    row("half at the sixteenth digit", 1.036322143787695e+30, "1.036322143787695e+30");
    row("infinity", inf, "inf");
    row("minus infinity", -inf, "-inf");
    row("not a number", nan, "nan");
    // The sign of a not-a-number is not written.
    row("negative not a number", -nan, "nan");
}

void TestCoreText::decimalText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // Qt itself is checked against the table first, so a failure on this line records a change in
    // Qt rather than in the core.
    QCOMPARE(qtDecimal(value), text);
    QCOMPARE(q(Core::decimalText(value)), text);
}

void TestCoreText::decimalTextOfManyNumbers()
{
    // A fixed seed makes every run draw the same numbers, so a mismatch can be reproduced.
    QRandomGenerator random(20240613);
    // Any bit pattern: every exponent, subnormals, infinities and not-a-numbers alike.
    for (int i = 0; i < 200000; ++i) {
        const QByteArray mismatch = decimalMismatch(ofBits(random.generate64()));
        QVERIFY2(mismatch.isNull(), mismatch.constData());
    }
    // The numbers an adventure holds: a few digits, scaled by a power of ten.
    for (int i = 0; i < 100000; ++i) {
        // k is a whole number from -1000000 to 999999 halved 0 to 11 times, and n runs from -25 to
        // 25; e.g. k = -3 halved once is -1.5, and n = 2 gives -0.015.
        const double k = double(random.bounded(2000000) - 1000000) / double(1 << random.bounded(12));
        const int n = random.bounded(-25, 26);
        const double value = n >= 0 ? k / std::pow(10.0, n) : k * std::pow(10.0, -n);
        const QByteArray mismatch = decimalMismatch(value);
        QVERIFY2(mismatch.isNull(), mismatch.constData());
    }
    // Every power of two and its neighbours, where the numbers that read back lie unevenly.
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        // Each power, its negative, and its neighbours toward zero and away from it.
        for (const double value : {p, -p, std::nextafter(p, 0.0), std::nextafter(p, DBL_MAX)}) {
            const QByteArray mismatch = decimalMismatch(value);
            QVERIFY2(mismatch.isNull(), mismatch.constData());
        }
    }
}

void TestCoreText::decimalTextWhateverTheLocale()
{
    // A desktop program takes the user's locale for the C library, whose decimal point may
    // then be a comma; the text stays the same.
    struct Restore {
        // The current name is copied into a string, since the next setlocale call may overwrite
        // the text its pointer shows. The destructor restores it on every exit, QSKIP and failed
        // checks included.
        std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        ~Restore() { std::setlocale(LC_NUMERIC, previous.c_str()); }
    } restore;
    bool commaLocale = false;
    // A candidate counts only if it is installed and really prints 1.5 as 1,5, so the test never
    // assumes which locale names a system has.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        char written[16];
        if (std::setlocale(LC_NUMERIC, name) && std::snprintf(written, sizeof written, "%.1f", 1.5) > 0 &&
            std::strcmp(written, "1,5") == 0) {
            commaLocale = true;
            break;
        }
    }
    if (!commaLocale)
        QSKIP("no locale with a decimal comma is installed");
    // Under the comma locale the core still writes a point, in both the plain and the exponent
    // forms.
    QCOMPARE(q(Core::decimalText(1.5)), QStringLiteral("1.5"));
    QCOMPARE(q(Core::decimalText(-0.1)), QStringLiteral("-0.1"));
    QCOMPARE(q(Core::decimalText(1.234e-5)), QStringLiteral("1.234e-05"));
    QCOMPARE(q(Core::decimalText(1.0 / 3)), QStringLiteral("0.3333333333333333"));
    QRandomGenerator random(7);
    // 2000 arbitrary bit patterns under the comma locale, held to Qt's text as before.
    for (int i = 0; i < 2000; ++i) {
        const QByteArray mismatch = decimalMismatch(ofBits(random.generate64()));
        QVERIFY2(mismatch.isNull(), mismatch.constData());
    }
}

QTEST_GUILESS_MAIN(TestCoreText)
#include "tst_coretext.moc"
