// The manual against the engine: every keyword the interpreter knows, every flag the engine
// gives a meaning and every system message it prints has its entry in the reference, and every
// link and anchor of every page resolves, so the manual cannot drift from what plays.

#include "Core/ActionSteps.h"
#include "Core/FixedNumbers.h"
#include "Support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A page's text without its comments: a commented-out link is no link.
QString pageText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return QString::fromUtf8(f.readAll()).remove(comment);
}

// The anchors a page defines: its id attributes, and the names of its <a> elements.
QSet<QString> anchorsOf(const QString& text)
{
    static const QRegularExpression id(QStringLiteral("\\bid\\s*=\\s*\"([^\"]*)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(QStringLiteral("<a\\b[^>]*\\bname\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QSet<QString> anchors;
    for (const QRegularExpression* re : {&id, &name})
        for (auto it = re->globalMatch(text); it.hasNext();)
            anchors.insert(it.next().captured(1));
    return anchors;
}

// Every page of the manual, below `root`.
QStringList pagesBelow(const QString& root)
{
    QStringList pages;
    for (QDirIterator it(root, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        pages.append(it.next());
    pages.sort();
    return pages;
}

// What does not resolve among a page's links (href and src): a file that is missing or lies
// outside `root` (the help collection holds nothing else), or an anchor its target lacks. Links
// that leave the manual for the web are not followed.
QStringList brokenLinks(const QString& page, const QString& root)
{
    static const QRegularExpression link(QStringLiteral("\\b(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression outside(QStringLiteral("^[a-z][a-z0-9+.-]*:"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString text = pageText(page);
    const QDir here = QFileInfo(page).dir();
    const QString top = QDir(root).canonicalPath() + u'/';
    QStringList broken;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (outside.match(target).hasMatch())
            continue;
        const qsizetype hash = target.indexOf(u'#');
        const QString file = hash < 0 ? target : target.left(hash);
        const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
        const QString path = QFileInfo(file.isEmpty() ? page : here.filePath(file)).canonicalFilePath();
        if (path.isEmpty() || !QFileInfo(path).isFile() || !path.startsWith(top)) {
            broken.append(target + QStringLiteral(": no such file in the manual"));
            continue;
        }
        if (!anchor.isEmpty() && !anchorsOf(pageText(path)).contains(anchor))
            broken.append(target + QStringLiteral(": no such anchor"));
    }
    return broken;
}

QString referencePage(const char* name)
{
    return TestPaths::manual() + QStringLiteral("/reference/") + QLatin1String(name);
}

} // namespace

class TestManual : public QObject {
    Q_OBJECT

private slots:
    // The reference has an entry for each keyword, fixed flag and printed system message, under
    // the anchor the help window and the editors' F1 look for.
    void referenceEntries_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("anchor");
        for (const char16_t* keyword : ActionSteps::Keywords) {
            const QString word = QString::fromUtf16(keyword);
            QTest::addRow("keyword %s", qPrintable(word)) << referencePage("actions.html") << QStringLiteral("kw-") + word;
        }
        for (const std::int16_t flag : FixedFlags::All)
            QTest::addRow("flag %d", int(flag)) << referencePage("world.html") << QStringLiteral("flag-%1").arg(flag);
        for (const int message : SystemMessages::Printed)
            QTest::addRow("system message %d", message)
                << referencePage("world.html") << QStringLiteral("sysmsg-%1").arg(message);
    }
    void referenceEntries()
    {
        QFETCH(QString, page);
        QFETCH(QString, anchor);
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
        QVERIFY2(anchorsOf(pageText(page)).contains(anchor),
                 qPrintable(QStringLiteral("%1 has no id=\"%2\"").arg(QFileInfo(page).fileName(), anchor)));
    }

    // The lists themselves are the engine's: each keyword is read as the interpreter reads it.
    void keywordListIsTheInterpretersOwn()
    {
        for (std::size_t i = 0; i < ActionSteps::Keywords.size(); ++i) {
            std::vector<ActionSteps::Step> steps;
            const Core::Text text(ActionSteps::Keywords[i]);
            ActionSteps::read(text, steps);
            QCOMPARE(steps.size(), std::size_t(1));
            const ActionSteps::Op expected = i < std::size_t(ActionSteps::Op::Unknown) ? ActionSteps::Op(i)
                                                                                        : ActionSteps::Op::Unknown;
            QCOMPARE(int(steps[0].op), int(expected));
        }
    }

    // Every link and anchor of every page resolves.
    void linksResolve_data()
    {
        QTest::addColumn<QString>("page");
        const QString root = TestPaths::manual();
        const QStringList pages = pagesBelow(root);
        QVERIFY(pages.contains(root + QStringLiteral("/index.html")));
        for (const QString& page : pages)
            QTest::addRow("%s", qPrintable(QDir(root).relativeFilePath(page))) << page;
    }
    void linksResolve()
    {
        QFETCH(QString, page);
        const QStringList broken = brokenLinks(page, TestPaths::manual());
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral("; "))));
    }

    // The check finds what is wrong: a missing page, a missing anchor here or there, a page
    // outside the manual; and passes what is right, a commented-out link included.
    void brokenLinksAreFound()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("manual/sub"));
        const auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write(QStringLiteral("outside.html"), "<p id=\"x\">x</p>");
        write(QStringLiteral("manual/sub/b.html"), "<h2 id=\"there\">b</h2><a name=\"named\"></a>");
        write(QStringLiteral("manual/a.html"),
              "<h1 id=\"here\">a</h1>"
              "<a href=\"#here\">1</a><a href=\"sub/b.html#there\">2</a><a href=\"sub/b.html#named\">3</a>"
              "<a href=\"https://example.org/#none\">4</a><!-- <a href=\"gone.html\">5</a> -->"
              "<a href=\"#nowhere\">6</a><a href=\"sub/b.html#lost\">7</a><a href=\"gone.html\">8</a>"
              "<a href=\"../outside.html#x\">9</a><img src=\"sub/none.png\">");
        const QStringList broken = brokenLinks(dir.filePath(QStringLiteral("manual/a.html")), dir.filePath(QStringLiteral("manual")));
        QCOMPARE(broken, QStringList({QStringLiteral("#nowhere: no such anchor"), QStringLiteral("sub/b.html#lost: no such anchor"),
                                      QStringLiteral("gone.html: no such file in the manual"),
                                      QStringLiteral("../outside.html#x: no such file in the manual"),
                                      QStringLiteral("sub/none.png: no such file in the manual")}));
    }
};

QTEST_GUILESS_MAIN(TestManual)
#include "tst_manual.moc"
