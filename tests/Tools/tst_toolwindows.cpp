// The importer's progress window and the verify window over real adventure files: the bar's
// range, the two boxes, a log that runs append to, and a run that is not entered twice.

#include "Common/AdventureSchema.h"
#include "Common/StandardContent.h"
#include "IDE/Tools/frmImport.h"
#include "IDE/Tools/frmVerify.h"
#include "Platform/ScriptedPrompts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

using Prompts::ScriptedPrompts;

class TestToolWindows : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;

    ConnectionPtr adventure()
    {
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(dir.filePath(QStringLiteral("w%1.sk").arg(++serial)),
                                                            &StandardContent::LoadStandardContent);
        cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A hall.', 'up 3')"));
        return cn;
    }

private slots:
    void importShowsProgressAndBoxes()
    {
        ConnectionPtr cn = adventure();
        ScriptedPrompts prompts;
        frmImport w;
        w.show();
        w.Import(cn, QStringLiteral(TW_FIXTURES "/listing-old-layout.txt"));
        QVERIFY(w.pbar->maximum() > 0);
        QCOMPARE(w.pbar->value(), w.pbar->maximum());
        QCOMPARE(w.lblText->text(), QStringLiteral("**** Finished ****"));
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown()[0].title, QStringLiteral("Taleweave IDE"));
        QVERIFY(prompts.shown()[0].text.startsWith(QStringLiteral("Import Complete\r\n\r\nLocations Imported: 2")));
        QCOMPARE(prompts.shown()[1].title, QStringLiteral("Important Information"));
        QVERIFY(!w.isVisible());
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
        const QString once = QStringLiteral("Verify Started...\n\n[Locations] - Exit from Location [0] - up 3 does not "
                                            "exist\n\nVerify Complete...\nThere were 1 warning(s)");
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
