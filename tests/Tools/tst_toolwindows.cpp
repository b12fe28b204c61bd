// The importer's progress window and the verify window over real adventure files: the bar's
// range, the two boxes, a log that runs append to (the verifier's, then the further checks),
// and a run that is not entered twice; and F1 in every tool window, which opens its page of the manual.

#include "Authoring/Spelling.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "IDE/Editors/FieldLabels.h"
#include "IDE/ToolWindows.h"
#include "IDE/Tools/frmBackups.h"
#include "IDE/Tools/frmDecompile.h"
#include "IDE/Tools/frmExplore.h"
#include "IDE/Tools/frmFind.h"
#include "IDE/Tools/frmImport.h"
#include "IDE/Tools/frmMap.h"
#include "IDE/Tools/frmReplace.h"
#include "IDE/Tools/frmUsedBy.h"
#include "IDE/Tools/frmVerify.h"
#include "IDE/Tools/frmVisualMap.h"
#include "IDE/Tools/frmWalkthroughs.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"
#include "Platform/Widgets/HelpWindow.h"
#include "Support/TestPaths.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using Prompts::ScriptedPrompts;

class TestToolWindows : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;
    // The tool windows of the help tests stand in this one, as they stand in the main window,
    // so that one help window (and one set-up of its engine) serves them all.
    std::unique_ptr<QWidget> owner;

    struct NoDecompileHost final : DecompileHost {
        void mnuImport_Click() override {}
        void enableAdventureCommands() override {}
    } decompileHost;
    struct NoMapHost final : MapHost {
        void editLocation(qint64) override {}
    } mapHost;

    std::unique_ptr<QWidget> toolWindow(const QString& name)
    {
        QWidget* parent = owner.get();
        if (name == u"find")
            return std::make_unique<frmFind>(parent);
        if (name == u"replace")
            return std::make_unique<frmReplace>(QList<AdventureReplace::Change>{}, QList<AdventureReplace::Word>{}, parent);
        if (name == u"used by")
            return std::make_unique<frmUsedBy>(parent);
        if (name == u"explore")
            return std::make_unique<frmExplore>(parent);
        if (name == u"map")
            return std::make_unique<frmVisualMap>(mapHost, parent);
        if (name == u"map view")
            return std::make_unique<frmMap>(parent);
        if (name == u"verify")
            return std::make_unique<frmVerify>(parent);
        if (name == u"walkthroughs")
            return std::make_unique<frmWalkthroughs>(parent);
        if (name == u"decompile")
            return std::make_unique<frmDecompile>(decompileHost, parent);
        if (name == u"import")
            return std::make_unique<frmImport>(parent);
        if (name == u"restore backup")
            return std::make_unique<frmBackups>(QList<Backups::Entry>{}, dir.filePath(QStringLiteral("a.sk")), parent);
        return nullptr;
    }

    ConnectionPtr adventure()
    {
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(dir.filePath(QStringLiteral("w%1.sk").arg(++serial)),
                                                            &StandardContent::LoadStandardContent);
        cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A hall.', 'up 3')"));
        return cn;
    }

    // A listing of the given bytes in the test's folder; "" when it could not be written.
    QString listingFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    // The verify window keeps its place among the settings: the test's own, not the user's.
    void initTestCase()
    {
        SettingsStore::setInstanceFile(dir.filePath(QStringLiteral("settings.ini")));
        // The help window keeps its collection in the cache: the test's own.
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
        owner = std::make_unique<QWidget>();
    }
    void cleanupTestCase()
    {
        owner.reset();
        SettingsStore::setInstanceFile({});
    }

    // F1 in a tool window, whatever has the focus there, opens the window's page of the manual.
    void helpKeyOpensTheWindowsPage_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("page");
        QTest::newRow("find") << "find" << "tools/find-replace.html";
        QTest::newRow("replace") << "replace" << "tools/find-replace.html";
        QTest::newRow("used by") << "used by" << "tools/used-by.html";
        QTest::newRow("explore") << "explore" << "tools/explorer.html";
        QTest::newRow("map") << "map" << "tools/map.html";
        QTest::newRow("map view") << "map view" << "tools/map.html";
        QTest::newRow("verify") << "verify" << "tools/checks.html";
        QTest::newRow("walkthroughs") << "walkthroughs" << "tools/walkthroughs.html";
        QTest::newRow("decompile") << "decompile" << "tools/listings.html";
        QTest::newRow("import") << "import" << "tools/listings.html";
        QTest::newRow("restore backup") << "restore backup" << "tools/backups.html";
    }

    void helpKeyOpensTheWindowsPage()
    {
        QFETCH(QString, window);
        QFETCH(QString, page);
        ScriptedPrompts prompts;
        // Another page first, so that one already shown cannot pass for the window's.
        if (HelpWindow::instance())
            HelpWindow::showPage(QStringLiteral("index.html"), owner.get());
        std::unique_ptr<QWidget> w = toolWindow(window);
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.get(), Qt::Key_F1);

        QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.shown().isEmpty() ? QString() : prompts.shown().first().text));
        HelpWindow* help = HelpWindow::instance();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(page));
        QVERIFY(!help->browser()->toPlainText().trimmed().isEmpty());
        QCOMPARE(help->parentWidget(), owner.get());
    }

    void importShowsProgressAndBoxes()
    {
        ConnectionPtr cn = adventure();
        ScriptedPrompts prompts;
        frmImport w;
        w.show();
        w.Import(cn, TestPaths::fixture(QStringLiteral("listing-old-layout.txt")));
        QVERIFY(w.pbar->maximum() > 0);
        QCOMPARE(w.pbar->value(), w.pbar->maximum());
        QCOMPARE(w.lblText->text(), QStringLiteral("**** Finished ****"));
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown()[0].title, QStringLiteral("Taleweave IDE"));
        QVERIFY(prompts.shown()[0].text.startsWith(QStringLiteral("Import Complete\r\n\r\nLocations Imported: 2")));
        QCOMPARE(prompts.shown()[1].title, QStringLiteral("Important Information"));
        QVERIFY(!w.isVisible());
    }

    // A listing with nothing of an adventure in it is refused with a box, and the adventure
    // keeps what it had.
    void importRefusesAListingWithoutRecords()
    {
        ConnectionPtr cn = adventure();
        const QString listing = listingFile(QStringLiteral("failed-run.txt"),
                                            "Descrivo 0.6\nThe snapshot could not be read.\n");
        QVERIFY(!listing.isEmpty());
        ScriptedPrompts prompts;
        frmImport w;
        w.show();
        w.Import(cn, listing);
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown()[0].text,
                 QStringLiteral("No adventure records were found in this listing; nothing was changed."));
        QCOMPARE(prompts.shown()[0].icon, Prompts::Icon::Exclamation);
        QVERIFY(w.lblText->text() != QStringLiteral("**** Finished ****"));
        QVERIFY(!w.isVisible());
        QCOMPARE(cn->scalar(QStringLiteral("SELECT loc_desc FROM Locations")).toString(), QStringLiteral("A hall."));
        QVERIFY(cn->scalar(QStringLiteral("SELECT COUNT(*) FROM Words")).toInt() > 0);
    }

    // The summary box lists the first 20 warnings and says how many more there are; its
    // details hold them all.
    void importSummaryKeepsManyWarningsInItsDetails_data()
    {
        QTest::addColumn<int>("objects");
        QTest::addColumn<QString>("more");
        QTest::newRow("20 warnings") << 20 << QString();
        QTest::newRow("25 warnings") << 25 << QStringLiteral("\r\n\u2026 and 5 more");
    }

    void importSummaryKeepsManyWarningsInItsDetails()
    {
        QFETCH(int, objects);
        QFETCH(QString, more);
        ConnectionPtr cn = adventure();
        // Objects without a start-location line give one warning each.
        QString text;
        QStringList warnings;
        for (int i = 1; i <= objects; ++i) {
            text += QStringLiteral("6e00: Object %1\nA stone\n").arg(i, 3);
            warnings << QStringLiteral("Object %1 has no start location in the listing; it is stored as not created "
                                       "(252).").arg(i);
        }
        const QString listing = listingFile(QStringLiteral("stones%1.txt").arg(objects), text.toLatin1());
        QVERIFY(!listing.isEmpty());
        ScriptedPrompts prompts;
        frmImport w;
        w.show();
        w.Import(cn, listing);
        QCOMPARE(prompts.shown().size(), 2);
        const Prompts::Shown& summary = prompts.shown()[0];
        QVERIFY(summary.text.startsWith(QStringLiteral("Import Complete\r\n\r\nLocations Imported: 0\r\nObjects Imported: %1")
                                            .arg(objects)));
        QVERIFY2(summary.text.endsWith(QStringLiteral("Warnings:\r\n") + warnings.first(20).join(QStringLiteral("\r\n"))
                                       + more),
                 qPrintable(summary.text));
        QCOMPARE(summary.details, more.isEmpty() ? QString() : warnings.join(u'\n'));
    }

    void verifyAppendsAndIsNotEnteredTwice()
    {
        ConnectionPtr cn = adventure();
        ScriptedPrompts prompts;
        frmVerify* w = new frmVerify;
        QPointer<frmVerify> alive(w);
        w->show();
        const QString path = cn->path();
        // A second command while the first run yields to the window system.
        QTimer::singleShot(0, w, [&] { w->VerifyAdventure(cn, path); });
        w->VerifyAdventure(cn, path);
        // The verifier's log as it always was, then the further checks, then the spelling as
        // tw-tool check --spelling writes it.
        const QString once = QStringLiteral("Verify Started...\n\n[Locations] - Exit from Location [0] - up 3 does not "
                                            "exist\n\nVerify Complete...\nThere were 1 warning(s)")
                             + QStringLiteral("\n\nFurther checks\n\n\nFurther checks complete...\n"
                                              "There were 0 further finding(s)")
                             + QString(Spelling::sectionText(Spelling::check(*cn, QStringLiteral("en_US")), &FieldLabels::name))
                                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(w->txtLog->toPlainText(), once);
        w->VerifyAdventure(cn, path);
        QCOMPARE(w->txtLog->toPlainText(), once + once);

        // Closing while a run is under way stops it before it writes, and the window goes once
        // the run has left.
        QTimer::singleShot(0, w, [&] { w->close(); });
        w->VerifyAdventure(cn, path);
        QCOMPARE(w->txtLog->toPlainText(), once + once);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }

    void emptyPathClosesTheWindow()
    {
        ConnectionPtr cn = adventure();
        QPointer<frmVerify> w(new frmVerify);
        w->show();
        w->VerifyAdventure(cn, QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }
};

QTEST_MAIN(TestToolWindows)
#include "tst_toolwindows.moc"
