/*
 * Tests the engine's vocabulary lookups against the standard vocabulary plus 'lamp' under numbers
 * 50 and 60. The lookups cover reducing a line to its words, asking whether a line holds a known
 * word, finding a word's number, listing the words of one number, and taking a line's first word.
 * init() builds a fresh fixture before every test function, and several tests then check that the
 * call showed no box. Each data-driven slot reads the rows of its matching _data slot.
 */
#include "EngineFixture.h"

namespace {
// The standard vocabulary plus the object word 'lamp', and 'lamp' again under a later number.
const QStringList withLamp = {QStringLiteral("INSERT INTO Words VALUES (50, 'lamp')"),
                              QStringLiteral("INSERT INTO Words VALUES (60, 'lamp')")};

// Joins `times` copies of `word` with single blanks: ("the", 3) gives "the the the", and 0 gives
// an empty string.
QString repeated(const QString& word, int times)
{
    QStringList words;
    for (int i = 0; i < times; ++i)
        words << word;
    return words.join(u' ');
}
} // namespace

class TestVocabulary : public QObject {
    Q_OBJECT
private slots:
    void init();
    void reduce_data();
    void reduce();
    void wordInVocab_data();
    void wordInVocab();
    void findWord_data();
    void findWord();
    void synonymsOfNumber();
    void fullVocabulary();
    void firstWord_data();
    void firstWord();

private:
    std::unique_ptr<EngineFixture> fx;
};

void TestVocabulary::init()
{
    fx.reset(); // the prompts of one fixture at a time
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->loadTables(withLamp));
    // Loading must show no box, so later checks of boxes() start from an empty list.
    QCOMPARE(fx->boxes(), QStringList());
}

void TestVocabulary::reduce_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reduced"); // as returned, before the caller trims it

    // As the rows expect, 'north' and 'northwards' both come back as 'nort ' and 'the' is dropped,
    // while a case difference ('North', 'GET LAMP') leaves the line unchanged.
    QTest::newRow("north") << "north" << "nort ";
    QTest::newRow("take the lamp") << "take the lamp" << "take lamp";
    QTest::newRow("get lamp") << "get lamp" << "get lamp";
    QTest::newRow("get xyzzy") << "get xyzzy" << "get xyzzy";
    QTest::newRow("examine lamp") << "examine lamp" << "lamp lamp";
    QTest::newRow("xyzzy plugh") << "xyzzy plugh" << "xyzzy plugh";
    QTest::newRow("North") << "North" << "North";
    QTest::newRow("northwards") << "northwards" << "nort ";
    QTest::newRow("nor") << "nor" << "nor";
    QTest::newRow("GET LAMP") << "GET LAMP" << "GET LAMP";
    QTest::newRow("blank runs") << "get   the  lamp  " << "get lamp";
    QTest::newRow("leading blank") << " get x" << "get get"; // an empty first word, then 'get'
    QTest::newRow("repetitions kept") << "get lamp drop lamp" << "get lamp drop lamp";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks") << "   " << "";
    // Long lines are no error; every word counts, the 66th and later too.
    QTest::newRow("70 words") << "get " + repeated("the", 68) + " lamp" << "get lamp";
    QTest::newRow("200 words") << repeated("lamp", 200) << repeated("lamp", 200);
}

void TestVocabulary::reduce()
{
    QFETCH(QString, line);
    QFETCH(QString, reduced);
    QCOMPARE(fx->engine.FindVocabWordsInResponse(line), reduced);
    // Reducing a line never raises a box in any of these rows.
    QCOMPARE(fx->boxes(), QStringList());
}

void TestVocabulary::wordInVocab_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("known");

    QTest::newRow("take") << "take" << true;
    QTest::newRow("wildcard") << "_" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("verb and wildcard") << "get _" << true;
    QTest::newRow("wildcard and noun") << "_ lamp" << true;
    QTest::newRow("unknown verb, known noun") << "xyzzy lamp" << true;
    QTest::newRow("nothing known") << "xyzzy plugh" << false;
    QTest::newRow("second word is the rest") << "xyzzy get lamp" << false;
    QTest::newRow("case differs") << "GET" << false;
}

void TestVocabulary::wordInVocab()
{
    QFETCH(QString, line);
    QFETCH(bool, known);
    QCOMPARE(fx->engine.WordinVocab(line), known);
}

void TestVocabulary::findWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<qint32>("number");
    QTest::addColumn<qint32>("other"); // GetOtherWords

    QTest::newRow("nort") << "nort" << 1 << 1;
    QTest::newRow("take") << "take" << 100 << 100;
    QTest::newRow("lamp, first of two") << "lamp" << 50 << 50;
    QTest::newRow("wildcard") << "_" << 255 << 255;
    // An unknown word gives -1 from FindWordInArray but 255 from GetOtherWords, the same as the
    // wildcard.
    QTest::newRow("unknown") << "xyzz" << -1 << 255;
    QTest::newRow("case differs") << "NORT" << -1 << 255;
    QTest::newRow("not trimmed") << "get " << -1 << 255;
    // The empty word matches an empty vocabulary entry, which the rows expect at number 0.
    QTest::newRow("empty finds an empty entry") << "" << 0 << 255;
}

void TestVocabulary::findWord()
{
    QFETCH(QString, word);
    QFETCH(qint32, number);
    QFETCH(qint32, other);
    QCOMPARE(fx->engine.FindWordInArray(word), number);
    QCOMPARE(fx->engine.GetOtherWords(word), other);
}

void TestVocabulary::synonymsOfNumber()
{
    StoryEngine& e = fx->engine;
    QStringList words;
    int start = 0;
    // The call leaves `start` at the index where it found the word, as the checks on sVocab[start]
    // below rely on. ++start steps past that index so the next call searches further, and an empty
    // result ends the loop.
    for (QString w; !(w = Core::toQString(e.FindWordIDInArray(9, start))).isEmpty(); ++start)
        words << w;
    QCOMPARE(words, (QStringList{"u", "up", "clim", "asce"}));

    start = 3;
    // A number with no words returns empty and leaves `start` as given.
    QCOMPARE(e.FindWordIDInArray(99, start), QString());
    QCOMPARE(start, 3);

    // Number 0 finds the first empty entry behind the last row.
    start = 0;
    QCOMPARE(e.FindWordIDInArray(0, start), QString());
    QVERIFY(e.sVocab[start].isEmpty());
    QVERIFY(!e.sVocab[start - 1].isEmpty());

    start = -1;
    // A negative start index raises the subscript error box, and `start` keeps its value.
    QCOMPARE(e.FindWordIDInArray(9, start), QString());
    QCOMPARE(start, -1);
    QCOMPARE(fx->boxes(), QStringList{"Error: [9]  Subscript out of range  [FindWordIDInArray]"});
}

void TestVocabulary::fullVocabulary()
{
    StoryEngine& e = fx->engine;
    // Filling every empty slot of the 256 leaves no empty entry, so the empty search returns -1
    // and slot 255 is still found.
    for (int i = 0; i < 256; ++i)
        if (e.sVocab[i].isEmpty())
            e.sVocab[i] = QStringLiteral("%1 w%1").arg(i);
    QCOMPARE(e.FindWordInArray(QString()), -1);
    QCOMPARE(e.FindWordInArray(QStringLiteral("w255")), 255);
}

void TestVocabulary::firstWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");

    QTest::newRow("two words") << "get lamp" << "get";
    // The rows expect a word only before a blank: 'get' alone and '  get lamp' both give an empty
    // result.
    QTest::newRow("one word") << "get" << "";
    QTest::newRow("leading blanks") << "  get lamp" << "";
    QTest::newRow("blank run") << "get  lamp" << "get";
}

void TestVocabulary::firstWord()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QCOMPARE(StoryEngine::GetFirstWord(text), first);
}

// Q_OBJECT in a .cpp file needs the moc output included here for the test to link.
QTEST_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
