/*
 * Tests the run window's reading aids: text size steps, colour schemes, the remembered window
 * place, screen reader announcements and notifications, spoken text, control names and the command
 * echo. init gives each test a fresh settings file, so settings kept by one window can be checked
 * by building a second frmRun. Announcements catches accessibility events through a static handler
 * for as long as it lives. FakeSpeaker takes the place of the speech service for as long as it
 * lives. Adventures come from EngineFixture, and typed commands go through typeLine.
 */
#include "EngineFixture.h"
#include "Common/Registry.h"
#include "Engine/Ui/WindowPlace.h"
#include "Engine/Ui/frmRun.h"
#include "Engine/Ui/frmStorySoFar.h"
#include "Platform/SettingsStore.h"
#include "Platform/Speech.h"
#include "Support/StoryTyping.h"

#include <QAccessible>
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// The text insertions announced to screen readers while one of these lives.
struct Announcements {
    // One caught event: the object it came from, the position of the change and the text involved.
    struct Inserted {
        QObject* object;
        int position;
        QString text;
    };
    // Static because the installed handler is a plain function with no object to write into, so
    // each Announcements empties it when built.
    static inline QList<Inserted> seen;
    // The handler that was installed before this one, put back by the destructor.
    QAccessible::UpdateHandler previous;

    Announcements()
    {
        seen.clear();
        notices.clear();
        // Installing replaces the current handler, so events are caught only between construction
        // and destruction.
        previous = QAccessible::installUpdateHandler(&take);
    }
    ~Announcements() { QAccessible::installUpdateHandler(previous); }
    // The notifications shown, with what they said.
    static inline QList<Inserted> notices;
    // A TextInserted event stores the inserted text and its position. An ObjectShow of an object
    // whose role is Notification stores its Name at position 0 in notices.
    static void take(QAccessibleEvent* event)
    {
        if (event->type() == QAccessible::TextInserted) {
            const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            seen << Inserted{inserted->object(), inserted->changePosition(), inserted->textInserted()};
        }
        QAccessibleInterface* shown = event->accessibleInterface();
        if (event->type() == QAccessible::ObjectShow && shown && shown->role() == QAccessible::Notification)
            notices << Inserted{event->object(), 0, shown->text(QAccessible::Name)};
    }
    // The inserted pieces for one object, in the order they arrived.
    QStringList texts(QObject* of) const
    {
        QStringList out;
        for (const Inserted& i : seen)
            if (i.object == of)
                out << i.text;
        return out;
    }
};

// Stands in for the speech service: keeps what it is given, or cannot be reached (and says
// so at once, as a service that refuses the connection does).
struct FakeSpeaker final : Speech::Speaker {
    bool built = true;
    bool reachable = true;
    QStringList said;
    // Installed by a default member initializer, so the fake takes over as soon as it is built.
    // The service it replaced comes back when it is destroyed.
    Speech::Speaker* previous = Speech::setSpeaker(this);
    ~FakeSpeaker() override { Speech::setSpeaker(previous); }
    // Reporting false stands for a copy built without speech support.
    bool available() const override { return built; }
    void open() override
    {
        if (!reachable)
            emit failed(QStringLiteral("no socket"));
    }
    // When unreachable, the text is dropped and open() raises failed, so any attempt to speak
    // reports the loss at once.
    void say(const QString& text) override
    {
        if (reachable)
            said << text;
        else
            open();
    }
};

// The text a turn added to the story box, as one piece without the blank lines around it.
QString newText(const QPlainTextEdit* box, qsizetype from)
{
    // Example: if the box held "Old" and the turn added "\n[wait]\nMore\n", mid(3) and trimmed
    // give "[wait]\nMore".
    return box->toPlainText().mid(from).trimmed();
}

// Reads any palette role, despite the name. The tests also use it for the background roles Base
// and Window.
QColor foreOf(QWidget* w, QPalette::ColorRole role = QPalette::Text)
{
    return w->palette().color(role);
}

// Only "wait" is a word in this adventure. Typing "look" therefore produces the not-understood
// reply that the announcement tests look for.
const QStringList Room = {"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A quiet room')",
                          "INSERT INTO Words VALUES (60, 'wait')"};

} // namespace

class TestReadingComfort : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the settings files in m_dir, so no test reads what another test wrote.
    int m_serial = 0;

private slots:
    // Every test starts with a settings file of its own, holding nothing.
    void init() { SettingsStore::setInstanceFile(m_dir.filePath(QStringLiteral("s%1.ini").arg(++m_serial))); }
    // Resets the settings path to empty once all tests have run.
    void cleanupTestCase() { SettingsStore::setInstanceFile(QString()); }

    // ---- Text size ----

    void textStepsScaleEveryTextControl_data()
    {
        // How many times "larger" and "smaller" are pressed, and the step that should result.
        QTest::addColumn<int>("larger");
        QTest::addColumn<int>("smaller");
        QTest::addColumn<int>("step");
        QTest::newRow("one larger") << 1 << 0 << 1;
        // Three up and one down leave step 2.
        QTest::newRow("three larger, one smaller") << 3 << 1 << 2;
        QTest::newRow("one smaller") << 0 << 1 << -1;
        // Fifteen presses stop at the largest step, and nine presses down stop at the smallest.
        QTest::newRow("no larger than the largest") << 15 << 0 << int(StoryWindow::LargestTextStep);
        QTest::newRow("no smaller than the smallest") << 0 << 9 << int(StoryWindow::SmallestTextStep);
    }

    void textStepsScaleEveryTextControl()
    {
        QFETCH(int, larger);
        QFETCH(int, smaller);
        QFETCH(int, step);
        frmRun w;
        // The base sizes before any step. Each control is scaled from its own base, not from the
        // story box's size.
        const double story = w.txtLocation->font().pointSizeF(), input = w.txtInput->font().pointSizeF(),
                     prompt = w.lblPrompt->font().pointSizeF();
        for (int i = 0; i < larger; ++i)
            w.mnuLargerText->trigger();
        for (int i = 0; i < smaller; ++i)
            w.mnuSmallerText->trigger();
        QCOMPARE(w.textStep(), step);
        QCOMPARE(w.txtLocation->font().pointSizeF(), StoryWindow::steppedPointSize(story, step));
        QCOMPARE(w.txtInput->font().pointSizeF(), StoryWindow::steppedPointSize(input, step));
        QCOMPARE(w.lblPrompt->font().pointSizeF(), StoryWindow::steppedPointSize(prompt, step));
        // Each menu item turns itself off at its bound.
        QCOMPARE(w.mnuLargerText->isEnabled(), step < StoryWindow::LargestTextStep);
        QCOMPARE(w.mnuSmallerText->isEnabled(), step > StoryWindow::SmallestTextStep);
        // Confirms that a non-zero step really changes the size, not only that both sides agree.
        if (step != 0)
            QVERIFY(w.txtInput->font().pointSizeF() != input);
        // The prompt keeps its weight.
        QVERIFY(w.lblPrompt->font().bold());

        // Normal size brings back the exact base sizes, with no rounding drift.
        w.mnuNormalText->trigger();
        QCOMPARE(w.txtLocation->font().pointSizeF(), story);
        QCOMPARE(w.txtInput->font().pointSizeF(), input);
        QCOMPARE(w.lblPrompt->font().pointSizeF(), prompt);
    }

    void steppedSizes_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("expected");
        QTest::newRow("normal") << 10.0 << 0 << 10.0;
        // Results land on quarter points, as the next row shows: 10 at step 2 gives 12.75.
        QTest::newRow("one up") << 8.0 << 1 << 9.0;
        QTest::newRow("two up, quarter points") << 10.0 << 2 << 12.75;
        QTest::newRow("one down") << 8.0 << -1 << 7.0;
        QTest::newRow("past the largest is the largest") << 8.0 << 99 << 26.0;
        // A size is never taken below one point, however far down the step goes.
        QTest::newRow("never below a point") << 1.0 << -4 << 1.0;
    }

    void steppedSizes()
    {
        QFETCH(double, size);
        QFETCH(int, step);
        QFETCH(double, expected);
        QCOMPARE(StoryWindow::steppedPointSize(size, step), expected);
    }

    // The adventure's font is the one scaled: a new font from it keeps the reader's step, and
    // the normal size is the adventure's own.
    void textStepSurvivesTheAdventuresFont()
    {
        EngineFixture fx;
        const QString path = fx.adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A room')",
                                           "UPDATE Sys SET sys_defaultfont = 'Courier', sys_fontsize = 12"});
        frmRun w;
        // The step is set twice before any adventure is loaded, and it must still apply to the
        // adventure's Courier 12.
        w.mnuLargerText->trigger();
        w.mnuLargerText->trigger();
        w.show();
        w.LoadScrivoGame(path);
        for (QWidget* part : {static_cast<QWidget*>(w.txtLocation), static_cast<QWidget*>(w.txtInput),
                              static_cast<QWidget*>(w.lblPrompt)}) {
            QCOMPARE(part->font().family(), QStringLiteral("Courier"));
            QCOMPARE(part->font().pointSizeF(), StoryWindow::steppedPointSize(12, 2));
        }
        // Changes only the story box's font, which is why the input box is still 12 at normal size
        // below.
        w.setTextFont(StoryHost::Story, QStringLiteral("Courier"), 20);
        QCOMPARE(w.txtLocation->font().pointSizeF(), StoryWindow::steppedPointSize(20, 2));
        w.mnuNormalText->trigger();
        QCOMPARE(w.txtLocation->font().pointSizeF(), 20.0);
        QCOMPARE(w.txtInput->font().pointSizeF(), 12.0);
    }

    // A reader at the end of a long story still sees its newest line after a size change.
    void textStepKeepsTheNewestTextInView()
    {
        EngineFixture fx;
        const QString path = fx.adventure(Room);
        frmRun w;
        // A small window, and 40 turns below, make the story overflow so that scrolling is needed.
        w.resize(400, 300);
        w.show();
        w.LoadScrivoGame(path);
        for (int i = 0; i < 40; ++i)
            typeLine(w, QStringLiteral("wait"));
        // Proves the box can scroll, so the view checks below mean something.
        QVERIFY(w.txtLocation->verticalScrollBar()->maximum() > 0);
        // True when the cursor rectangle at the document's end lies inside the visible viewport.
        const auto endInView = [&] {
            QTextCursor end(w.txtLocation->document());
            end.movePosition(QTextCursor::End);
            return w.txtLocation->viewport()->rect().contains(w.txtLocation->cursorRect(end));
        };
        QVERIFY(endInView());
        for (QAction* step : {w.mnuLargerText, w.mnuLargerText, w.mnuLargerText, w.mnuSmallerText, w.mnuNormalText}) {
            step->trigger();
            // The box lays out its wrapped lines again when events run.
            QTRY_VERIFY(endInView());
        }
    }

    void storySoFarTakesTheTextSize()
    {
        frmRun w;
        w.mnuLargerText->trigger();
        w.mnuStorySoFar->trigger();
        QVERIFY(w.storySoFarWindow());
        // The story-so-far box matches the story box's size when it opens, and again after a later
        // step.
        QCOMPARE(w.storySoFarWindow()->txtStory->font().pointSizeF(), w.txtLocation->font().pointSizeF());
        w.mnuLargerText->trigger();
        QCOMPARE(w.storySoFarWindow()->txtStory->font().pointSizeF(), w.txtLocation->font().pointSizeF());
    }

    void textStepIsRememberedByANewWindow()
    {
        double normal = 0;
        {
            // Created in its own scope, so this window is gone before the kept value is read.
            frmRun w;
            normal = w.txtInput->font().pointSizeF();
            for (int i = 0; i < 3; ++i)
                w.mnuLargerText->trigger();
        }
        // The step is kept under the Reading key as "Text Step", and a new window starts at that
        // step.
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey + "\\Reading", "Text Step"), QVariant(3));
        frmRun again;
        QCOMPARE(again.textStep(), 3);
        QCOMPARE(again.txtInput->font().pointSizeF(), StoryWindow::steppedPointSize(normal, 3));
        // A kept value out of bounds is taken at the bound.
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey + "\\Reading", "Text Step", 500);
        // 500 is beyond the largest step, so the window starts at LargestTextStep.
        frmRun third;
        QCOMPARE(third.textStep(), int(StoryWindow::LargestTextStep));
    }

    // ---- Colours ----

    void readersColoursReplaceTheAdventuresAndGiveThemBack_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(StoryWindow::Colours::Light);
        QTest::newRow("dark") << int(StoryWindow::Colours::Dark);
    }

    void readersColoursReplaceTheAdventuresAndGiveThemBack()
    {
        QFETCH(int, scheme);
        frmRun w;
        // The adventure's colours, yellow on dark red, which the reader's scheme must hide and
        // later bring back.
        w.setForeColour(StoryHost::AllText, QColor(255, 255, 0));
        w.setBackColour(StoryHost::AllText, QColor(128, 0, 0));
        QAction* item = scheme == int(StoryWindow::Colours::Light) ? w.mnuLightColours : w.mnuDarkColours;
        item->trigger();
        QVERIFY(item->isChecked());
        // The three colour items act as one choice, so checking one unchecks Author.
        QVERIFY(!w.mnuAuthorColours->isChecked());
        const QColor fore = foreOf(w.txtLocation), back = foreOf(w.txtLocation, QPalette::Base);
        QVERIFY(fore != QColor(255, 255, 0));
        QVERIFY(back != QColor(128, 0, 0));
        // Dark text on a light ground, or light on dark.
        QCOMPARE(back.lightness() > 128, scheme == int(StoryWindow::Colours::Light));
        // Lightness runs from 0 to 255, so a difference above 180 means strong contrast between
        // text and ground.
        QVERIFY(qAbs(fore.lightness() - back.lightness()) > 180);
        QCOMPARE(foreOf(w.txtInput), fore);
        QCOMPARE(foreOf(w.txtInput, QPalette::Base), back);
        // The prompt is a label, so its roles are WindowText and Window rather than Text and Base.
        QCOMPARE(foreOf(w.lblPrompt, QPalette::WindowText), fore);
        QCOMPARE(foreOf(w.lblPrompt, QPalette::Window), back);

        // The adventure changes its colours meanwhile (a "colour" action, say): kept, not shown.
        w.setForeColour(StoryHost::Story | StoryHost::Input, QColor(0, 255, 0));
        QCOMPARE(foreOf(w.txtLocation), fore);

        w.mnuAuthorColours->trigger();
        QCOMPARE(foreOf(w.txtLocation), QColor(0, 255, 0));
        QCOMPARE(foreOf(w.txtInput), QColor(0, 255, 0));
        // Only the story and input colours changed, to green, so the prompt goes back to its
        // yellow.
        QCOMPARE(foreOf(w.lblPrompt, QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(foreOf(w.txtLocation, QPalette::Base), QColor(128, 0, 0));
        QCOMPARE(foreOf(w.txtInput, QPalette::Base), QColor(128, 0, 0));
        QCOMPARE(foreOf(w.lblPrompt, QPalette::Window), QColor(128, 0, 0));
    }

    void coloursAreRememberedByANewWindow()
    {
        {
            frmRun w;
            // The Dark choice is kept when this window goes.
            w.mnuDarkColours->trigger();
        }
        frmRun again;
        QCOMPARE(again.colours(), StoryWindow::Colours::Dark);
        QVERIFY(again.mnuDarkColours->isChecked());
        // The window's own white on blue is replaced from the start.
        QVERIFY(foreOf(again.txtLocation, QPalette::Base) != QColor(0, 0, 192));
        again.mnuAuthorColours->trigger();
        // The window's own colours, shown when the adventure sets none, are white on (0, 0, 192).
        QCOMPARE(foreOf(again.txtLocation, QPalette::Base), QColor(0, 0, 192));
        QCOMPARE(foreOf(again.txtLocation), QColor(Qt::white));
        frmRun third;
        // Switching "again" back to Author was kept as well, so the third window starts with the
        // adventure's colours.
        QCOMPARE(third.colours(), StoryWindow::Colours::Adventure);
    }

    // ---- Window size and place ----

    void placeIsRememberedWhenItFits()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A place well inside the available area, so it counts as fitting.
        const QRect place(screen.left() + 30, screen.top() + 45, 420, 330);
        {
            frmRun w;
            w.show();
            w.setGeometry(place);
            QCOMPARE(w.geometry(), place);
            w.close();
        }
        frmRun again;
        const QRect placed = again.geometry();
        // The kept place is not applied at construction; it is applied when the window is first
        // shown.
        QVERIFY(placed != place);
        again.show();
        QCOMPARE(again.geometry(), place);
        // The player keeps its own place.
        QVERIFY(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey + "\\Player Window", "Width").toString().isEmpty());
    }

    // A maximised window keeps the place it has when shown normally, and comes back maximised.
    void maximisedWindowComesBackMaximised()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect place(screen.left() + 40, screen.top() + 50, 400, 300);
        {
            frmRun w;
            w.show();
            w.setGeometry(place);
            w.showMaximized();
            QVERIFY(w.isMaximized());
            w.close();
        }
        const QString key = TaleweaveKey + "\\Story Window";
        // Stored sizes are pixels times 15, so a 400 pixel width is kept as 6000. The Maximised
        // flag is stored as -1.
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, key, "Width"), QVariant(place.width() * 15));
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, key, "Maximised"), QVariant(-1));
        frmRun again;
        again.show();
        QVERIFY(again.isMaximized());
        // Leaving maximised state returns to the place the window had before it was maximised.
        again.showNormal();
        QCOMPARE(again.geometry(), place);
    }

    void placeOffEveryScreenIsNotUsed_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QSize>("size");
        // Each row yields a rectangle that fitsAScreen rejects: too far right, above the top, or
        // wider than any screen.
        QTest::newRow("far right") << QPoint(100000, 0) << QSize(400, 300);
        QTest::newRow("above") << QPoint(0, -5000) << QSize(400, 300);
        QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(90000, 300);
    }

    void placeOffEveryScreenIsNotUsed()
    {
        QFETCH(QPoint, offset);
        QFETCH(QSize, size);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect place(screen.topLeft() + offset, size);
        QVERIFY(!WindowPlace::fitsAScreen(place));
        const QString key = TaleweaveKey + "\\Story Window";
        // Written in the same times-15 units the window itself stores.
        SetRegValue(HKEY_CURRENT_USER, key, "Left", place.left() * 15);
        SetRegValue(HKEY_CURRENT_USER, key, "Top", place.top() * 15);
        SetRegValue(HKEY_CURRENT_USER, key, "Width", place.width() * 15);
        SetRegValue(HKEY_CURRENT_USER, key, "Height", place.height() * 15);
        frmRun w;
        const QSize placed = w.size();
        w.show();
        // A rejected place leaves the size the window had before it was shown.
        QCOMPARE(w.size(), placed);
        QVERIFY(w.geometry() != place);
    }

    void placeWithinAScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QSize map(900, 650);
        // Trace for this row: the centre (960, 540) less half of 900 by 650 gives (510, 215),
        // which lies inside the screen.
        QTest::newRow("fits: centred") << map << QPoint(960, 540) << QRect(0, 0, 1920, 1080) << QMargins()
                                       << QRect(510, 215, 900, 650);
        // Centred, the bottom would reach 690 + 325 = 1015, past 1000, so top becomes 1000 - 650 =
        // 350.
        QTest::newRow("low on a short screen: moved up")
            << map << QPoint(1150, 690) << QRect(0, 0, 1600, 1000) << QMargins() << QRect(700, 350, 900, 650);
        // With a frame of 4 and 30, right and bottom must leave room for the frame: left = 1600 -
        // 4 - 900 = 696 and top = 1000 - 4 - 650 = 346.
        QTest::newRow("its frame counts") << map << QPoint(1150, 690) << QRect(0, 0, 1600, 1000)
                                          << QMargins(4, 30, 4, 4) << QRect(696, 346, 900, 650);
        // Centring at (0, 0) would give a negative place, so it is pushed in to the frame's left
        // and top, 4 and 30.
        QTest::newRow("past the left and top edges") << map << QPoint(0, 0) << QRect(0, 0, 1600, 1000)
                                                     << QMargins(4, 30, 4, 4) << QRect(4, 30, 900, 650);
        // The height is cut to 600 - 30 - 4 = 566. The width still fits, so left stays at 512 -
        // 450 = 62.
        QTest::newRow("taller than the screen: shorter") << map << QPoint(512, 300) << QRect(0, 0, 1024, 600)
                                                          << QMargins(4, 30, 4, 4) << QRect(62, 30, 900, 566);
        QTest::newRow("larger than the screen: smaller") << map << QPoint(400, 300) << QRect(0, 0, 800, 600)
                                                          << QMargins() << QRect(0, 0, 800, 600);
        // The right edge 3450 passes 3200, so left = 3200 - 900 = 2300. The bottom 1225 passes
        // 1000, so top = 350.
        QTest::newRow("a second screen, under a panel")
            << map << QPoint(3000, 900) << QRect(1920, 24, 1280, 976) << QMargins() << QRect(2300, 350, 900, 650);
    }

    void placeWithinAScreen()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, centre);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        const QRect place = WindowPlace::placeWithin(size, centre, available, frame);
        QCOMPARE(place, expected);
        // Whatever the row, the window together with its frame ends up inside the available area.
        QVERIFY(available.contains(place.marginsAdded(frame)));
    }

    // ---- Screen readers ----

    void newTextIsAnnounced()
    {
        EngineFixture fx;
        const QString path = fx.adventure(Room);
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        // Created after the load, so only the events of the typed turn are caught.
        Announcements heard;
        // characterCount includes the document's closing paragraph separator, so one less is the
        // position where new text starts.
        const int before = w.txtLocation->document()->characterCount() - 1;
        typeLine(w, QStringLiteral("look"));
        const QStringList texts = heard.texts(w.txtLocation);
        QVERIFY(!texts.isEmpty());
        // Each piece is announced once, where it went: together they are the new text.
        QCOMPARE(texts.join(QString()), w.txtLocation->toPlainText().mid(before, texts.join(QString()).size()));
        QCOMPARE(texts.first(), QStringLiteral("\n[look]\n"));
        QVERIFY(texts.join(QString()).contains(QStringLiteral("I was not able to understand any of that.")));
        // The first caught event starts exactly at the old end of the text.
        QCOMPARE(Announcements::seen.first().position, before);
    }

    // The player types in the command line, where a screen reader hears the text changes of
    // that line only: each turn's new text is shown as one notification as well.
    void eachTurnsTextIsOneNotification()
    {
        EngineFixture fx;
        const QString path = fx.adventure(Room);
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        Announcements heard;
        QStringList expected;
        for (const QString& line : {QStringLiteral("look"), QStringLiteral("wait"), QStringLiteral("look")}) {
            // The text length before each turn, so newText can take just that turn's output.
            const qsizetype before = w.txtLocation->toPlainText().size();
            typeLine(w, line);
            expected << newText(w.txtLocation, before);
        }
        QStringList told;
        for (const Announcements::Inserted& notice : Announcements::notices) {
            // Every notification comes from the window's storyNews object, not from the story box.
            QCOMPARE(notice.object, w.storyNews());
            told << notice.text;
        }
        // One notification per turn, three in all, each holding that turn's trimmed text.
        QCOMPARE(told, expected);
        QVERIFY(told.first().contains(QStringLiteral("I was not able to understand any of that.")));
        // The story box still announces its own changes.
        QVERIFY(!heard.texts(w.txtLocation).isEmpty());
    }

    void speakNewTextSpeaksEachTurnOnlyWhenChecked_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("checked") << true;
        QTest::newRow("not checked") << false;
    }

    void speakNewTextSpeaksEachTurnOnlyWhenChecked()
    {
        QFETCH(bool, checked);
        // Built before the window, so the window speaks through the fake.
        FakeSpeaker speaker;
        EngineFixture fx;
        const QString path = fx.adventure(Room);
        frmRun w;
        QVERIFY(!w.mnuSpeakNewText->isChecked());
        // The menu text is compared with its mnemonic ampersand removed.
        QCOMPARE(w.mnuSpeakNewText->text().remove(u'&'), QStringLiteral("Speak New Text"));
        w.show();
        w.LoadScrivoGame(path);
        if (checked)
            w.mnuSpeakNewText->trigger();
        QCOMPARE(w.mnuSpeakNewText->isChecked(), checked);
        QStringList expected;
        for (const QString& line : {QStringLiteral("look"), QStringLiteral("wait")}) {
            const qsizetype before = w.txtLocation->toPlainText().size();
            typeLine(w, line);
            expected << newText(w.txtLocation, before);
        }
        // When speaking is on, each turn is spoken once as its trimmed new text. When it is off,
        // nothing is spoken.
        QCOMPARE(speaker.said, checked ? expected : QStringList());
        QVERIFY(fx.boxes().isEmpty());

        // Kept for the reader's next window.
        frmRun again;
        QCOMPARE(again.mnuSpeakNewText->isChecked(), checked);
        if (checked) {
            // Turning speaking off is kept as well, so the third window starts unchecked.
            again.mnuSpeakNewText->trigger();
            frmRun third;
            QVERIFY(!third.mnuSpeakNewText->isChecked());
        }
    }

    // No speech service: the player is told, the command goes off, and play goes on.
    void speakNewTextReportsAnUnreachableService()
    {
        FakeSpeaker speaker;
        EngineFixture fx;
        const QString path = fx.adventure(Room);
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        speaker.reachable = false;
        // open() fails at once, so the item does not stay checked, and one box gives the reason
        // passed with failed.
        w.mnuSpeakNewText->trigger();
        QVERIFY(!w.mnuSpeakNewText->isChecked());
        QCOMPARE(fx.boxes().size(), 1);
        QVERIFY2(fx.boxes().first().contains(QStringLiteral("no speech service could be reached (no socket)")),
                 qPrintable(fx.boxes().first()));

        // Lost during play: said once, and the turns go on unspoken.
        speaker.reachable = true;
        w.mnuSpeakNewText->trigger();
        QVERIFY(w.mnuSpeakNewText->isChecked());
        speaker.reachable = false;
        // The first wait's say() fails and turns speaking off. The second wait then speaks nothing
        // and raises no box, which leaves two boxes in all.
        typeLine(w, QStringLiteral("wait"));
        typeLine(w, QStringLiteral("wait"));
        QVERIFY(!w.mnuSpeakNewText->isChecked());
        QCOMPARE(fx.boxes().size(), 2);
        QVERIFY(fx.boxes().last().contains(QStringLiteral("Speak New Text is turned off.")));
        QVERIFY(speaker.said.isEmpty());
        // The command line is still usable, so play goes on after the loss.
        QVERIFY(w.txtInput->isEnabled());
        // Off for good, as the box says.
        speaker.reachable = true;
        frmRun again;
        QVERIFY(!again.mnuSpeakNewText->isChecked());
    }

    void speakNewTextSaysWhenSpeechIsNotBuilt()
    {
        FakeSpeaker speaker;
        // available() reports false, so triggering the item raises only the box below and leaves
        // it unchecked.
        speaker.built = false;
        EngineFixture fx;
        frmRun w;
        w.mnuSpeakNewText->trigger();
        QVERIFY(!w.mnuSpeakNewText->isChecked());
        QCOMPARE(fx.boxes(), QStringList{QStringLiteral("Speech is not available: this copy of Taleweave was built "
                                                        "without speech-dispatcher.")});
    }

    void everyControlHasAName()
    {
        frmRun w;
        w.show();
        for (QWidget* part : {static_cast<QWidget*>(w.txtLocation), static_cast<QWidget*>(w.txtInput),
                              static_cast<QWidget*>(w.lblPrompt)}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(part);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(part->objectName()));
        }
        // The command line and story box are named Command and Story for screen readers.
        QCOMPARE(QAccessible::queryAccessibleInterface(w.txtInput)->text(QAccessible::Name), QStringLiteral("Command"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.txtLocation)->text(QAccessible::Name), QStringLiteral("Story"));
        // The menus are read by their texts.
        for (QAction* a : w.menuBar()->actions())
            QVERIFY(!a->text().isEmpty());
        // Separators are the only View menu entries allowed to have no text.
        for (QAction* a : w.mnuView->actions())
            QVERIFY(a->isSeparator() || !a->text().isEmpty());
    }

    // ---- The command echo ----

    void echoLeftOutByTheEngine()
    {
        EngineFixture fx;
        QVERIFY(fx.loadTables(Room));
        // A headless engine echoes commands by default.
        QVERIFY(fx.engine.commandEcho());
        // Starts the engine's wait for input before the first command is typed.
        fx.engine.GetNextInput();
        qsizetype from = fx.mark();
        fx.type(QStringLiteral("wait"));
        QVERIFY(fx.since(from).startsWith(QStringLiteral("\n[wait]\n")));
        fx.engine.setCommandEcho(false);
        from = fx.mark();
        fx.type(QStringLiteral("wait"));
        const QString s = fx.since(from);
        QVERIFY(!s.contains(QStringLiteral("[wait]")));
        // A blank line still parts the turns.
        QVERIFY(s.startsWith(QStringLiteral("\n")));
        // Both commands reach the history whether or not they are echoed, which leaves the
        // position at 2.
        QCOMPARE(fx.engine.iHistoryPos, qint16(2));
    }

    void echoOptionOfTheWindow()
    {
        EngineFixture fx;
        const QString path = fx.adventure(Room);
        {
            frmRun w;
            w.show();
            w.LoadScrivoGame(path);
            // The window's option starts unchecked, so the echo shows at first.
            QVERIFY(!w.mnuLeaveOutEcho->isChecked());
            typeLine(w, QStringLiteral("wait"));
            QVERIFY(w.txtLocation->toPlainText().contains(QStringLiteral("[wait]")));
            w.mnuLeaveOutEcho->trigger();
            QVERIFY(w.mnuLeaveOutEcho->isChecked());
            QVERIFY(!w.engine().commandEcho());
            typeLine(w, QStringLiteral("yell"));
            QVERIFY(!w.txtLocation->toPlainText().contains(QStringLiteral("[yell]")));
            // History still holds "yell" at index 1 when the echo is left out.
            QCOMPARE(w.engine().sHistory[1], QStringLiteral("yell"));
        }
        // Kept for the reader's next window; a headless engine is untouched by it.
        frmRun again;
        QVERIFY(again.mnuLeaveOutEcho->isChecked());
        // A new window reads the kept choice and turns the echo off in its engine.
        QVERIFY(!again.engine().commandEcho());
        EngineFixture headless;
        // The choice belongs to the window settings; an engine without a window still echoes.
        QVERIFY(headless.engine.commandEcho());
        again.mnuLeaveOutEcho->trigger();
        QVERIFY(again.engine().commandEcho());
    }

    // A walkthrough keeps the text a replay prints, so while one is recorded the echo stays.
    void recordingKeepsTheEcho()
    {
        EngineFixture fx;
        const QString path = fx.adventure(Room);
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        // The echo is left out before recording starts, so the recording has to turn it back on.
        w.mnuLeaveOutEcho->trigger();
        w.mnuRecordWalkthrough_Click();
        QVERIFY(w.recording());
        QVERIFY(w.engine().commandEcho());
        typeLine(w, QStringLiteral("wait"));
        QVERIFY(w.txtLocation->toPlainText().contains(QStringLiteral("[wait]")));
        // Queued so that a text prompt raised while stopping gets an answer.
        fx.prompts.queueText(QStringLiteral("kept"));
        w.mnuStopRecording_Click();
        QVERIFY(!w.recording());
        // Once recording stops, the reader's choice to leave out the echo applies again.
        QVERIFY(!w.engine().commandEcho());
        // The window showed what the replay printed: no note that they differ.
        for (const QString& box : fx.boxes())
            QVERIFY2(!box.contains(QStringLiteral("other text")), qPrintable(box));
    }
};

QTEST_MAIN(TestReadingComfort)
#include "tst_readingcomfort.moc"
