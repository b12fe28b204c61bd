#include "Common/Registry.h"
#include "Player/frmAbout.h"
#include "Player/frmMain.h"
#include "Platform/SettingsStore.h"
#include "tests/Engine/EngineFixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

using Player::frmMain;

// The player's own side of reading comfort: its controls are placed by the proportional
// resizer, not by a layout, and its backdrop shows between them.
class TestPlayerReading : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;

private slots:
    void init() { SettingsStore::setInstanceFile(m_dir.filePath(QStringLiteral("s%1.ini").arg(++m_serial))); }
    void cleanupTestCase() { SettingsStore::setInstanceFile(QString()); }

    // A resize places the controls again but keeps the reader's text size, and the input
    // line grows to hold large text; back at the normal size everything stands as placed.
    void textSizeAndResizeAgree()
    {
        frmMain w;
        w.show();
        const QRect story = w.txtLocation->geometry(), input = w.txtInput->geometry(),
                    prompt = w.lblPrompt->geometry();
        const double normal = w.txtInput->font().pointSizeF(), storyNormal = w.txtLocation->font().pointSizeF();
        for (int i = 0; i < 12; ++i)
            w.mnuLargerText->trigger();
        const double largest = StoryWindow::steppedPointSize(normal, StoryWindow::LargestTextStep);
        QCOMPARE(w.txtInput->font().pointSizeF(), largest);
        for (const QSize size : {w.size() * 3 / 2, w.size() / 2, w.size()}) {
            w.resize(size);
            QCOMPARE(w.txtInput->font().pointSizeF(), largest);
            QCOMPARE(w.txtLocation->font().pointSizeF(), StoryWindow::steppedPointSize(storyNormal, StoryWindow::LargestTextStep));
            const QRect in = w.txtInput->geometry();
            QVERIFY2(in.height() >= w.txtInput->fontMetrics().height(), qPrintable(QString::number(in.height())));
            QVERIFY(w.lblPrompt->width() > w.lblPrompt->fontMetrics().horizontalAdvance(QStringLiteral(">")));
            QVERIFY(in.left() >= w.lblPrompt->geometry().right());
            // The story ends where the input line begins (as placed, one pixel under it).
            QCOMPARE(w.txtLocation->geometry().bottom(), in.top());
            QCOMPARE(w.lblPrompt->geometry().top(), in.top());
        }
        w.mnuNormalText->trigger();
        QCOMPARE(w.txtInput->font().pointSizeF(), normal);
        QCOMPARE(w.txtLocation->geometry(), story);
        QCOMPARE(w.txtInput->geometry(), input);
        QCOMPARE(w.lblPrompt->geometry(), prompt);
    }

    // The backdrop between the controls follows the colours shown.
    void backdropTakesTheReadersColours()
    {
        frmMain w;
        w.show();
        w.setBackColour(StoryHost::AllText, QColor(10, 90, 30));
        const auto backdrop = [&] { return w.centralWidget()->palette().color(QPalette::Window); };
        QCOMPARE(backdrop(), QColor(10, 90, 30));
        w.mnuDarkColours->trigger();
        QCOMPARE(backdrop(), w.txtLocation->palette().color(QPalette::Base));
        QVERIFY(backdrop() != QColor(10, 90, 30));
        w.mnuLightColours->trigger();
        QCOMPARE(backdrop(), w.txtLocation->palette().color(QPalette::Base));
        w.mnuAuthorColours->trigger();
        QCOMPARE(backdrop(), QColor(10, 90, 30));
    }

    // The player keeps its own size and place, and scales its controls to the size put back.
    void placeIsRememberedApartFromTheIdes()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect place;
        QSize designed;
        {
            frmMain w;
            w.show();
            designed = w.centralWidget()->size();
            place = QRect(screen.left() + 20, screen.top() + 30, w.width() - 60, w.height() - 40);
            w.setGeometry(place);
            w.close();
        }
        QVERIFY(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey + "\\Story Window", "Width").toString().isEmpty());
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey + "\\Player Window", "Width"), QVariant(place.width() * 15));
        frmMain again;
        again.show();
        QCOMPARE(again.geometry(), place);
        QVERIFY(again.centralWidget()->size() != designed);
        // The story box spans the smaller window as it spanned the placed one (to the whole
        // percent the resizer scales by).
        QVERIFY(again.txtLocation->width() < designed.width());
        QVERIFY(again.txtLocation->width() >= again.centralWidget()->width() * 98 / 100);
        QVERIFY(again.txtInput->geometry().bottom() <= again.centralWidget()->height());
    }
};

QTEST_MAIN(TestPlayerReading)
#include "tst_playerreading.moc"
