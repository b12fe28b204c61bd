// The map window opened from the main window: its commands, the location editor from a double
// click or the keyboard and the redraw after OK, its place and zoom, its export, and its
// layout on a worker (shown as it comes, a stale one dropped, a burst of edits laid out once).

#include "IdeFixture.h"
#include "IDE/Editors/frmLocations.h"
#include "IDE/Tools/frmVisualMap.h"
#include "Map/MapPainter.h"
#include "tools/MapAdventures.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <cmath>

class TestVisualMap : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // Locations 0 to 3: 0 and 1 joined east-west, 2 north of 1 one way, 3 with an exit to a
    // location that does not exist; the start is 0.
    QString adventure(QStringList sql = {})
    {
        sql.prepend("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (3, 'A cellar', 'd 77')");
        sql.prepend("INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'A tower')");
        sql.prepend("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2) VALUES (1, 'A yard', 'w 0', 'n 2')");
        sql.prepend("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'The gate', 'e 1')");
        sql << "UPDATE Sys SET sys_startlocation = 0";
        return IdeTest::seededAdventure(session.fresh(QStringLiteral("v%1.sk")), sql);
    }

    // The map window with its layout done.
    static frmVisualMap* mapOf(frmMain2& w)
    {
        auto* m = dynamic_cast<frmVisualMap*>(w.mapWindow());
        if (m)
            m->finishLayout();
        return m;
    }

    QString manyBlocks()
    {
        const QString path = session.fresh(QStringLiteral("squares%1.sk"));
        const auto made = MapAdventures::generate(path, MapAdventures::Kind::Squares);
        return made.ok() ? path : QString();
    }

    static void doubleClickBox(frmVisualMap* map, qint32 number)
    {
        MapCanvas* c = map->canvas;
        const int i = c->indexOf(number);
        QVERIFY(i >= 0);
        const QPoint at = c->toWidget(c->map().boxes[i].center()).toPoint();
        QTest::mouseDClick(c, Qt::LeftButton, {}, at);
    }

    static QString spokenName(QWidget* widget)
    {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        return a ? a->text(QAccessible::Name) : QString();
    }

    // The chosen box's location number; -1 for none.
    static qint32 chosen(const MapCanvas* c)
    {
        return c->current() < 0 ? -1 : c->adventure().locations[c->current()].number;
    }

    // A length in the SVG's millimetres, in pixels at the resolution the map is painted at.
    static double svgPixels(QStringView length)
    {
        if (!length.endsWith(u"mm"))
            return -1;
        return length.chopped(2).toDouble() * 96 / 25.4;
    }

private slots:
    void init() { session.init(); }
    void cleanup() { session.cleanup(); }

    void viewMapOpensTheMap()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QAction* map = w.action("mnuMap");
        QVERIFY(map);
        QCOMPARE(map->text(), QStringLiteral("&Map"));
        QCOMPARE(map->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        QVERIFY(map->isEnabled());
        // The View menu stands after Edit.
        const QList<QAction*> menus = w.menuBar()->actions();
        QCOMPARE(menus.at(2)->text(), QStringLiteral("&View"));
        QCOMPARE(menus.at(1)->text(), QStringLiteral("&Edit"));

        map->trigger();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        QVERIFY(m->isVisible());
        const MapLayout::Adventure& a = m->canvas->adventure();
        QCOMPARE(a.locations.size(), 4);
        QCOMPARE(a.locations[a.startIndex].number, 0);
        // 0-1 both ways, 1-2 one way; 3's exit leads nowhere.
        QCOMPARE(m->canvas->map().lines.size(), 2);
        QCOMPARE(m->canvas->map().stubs.size(), 1);
        QVERIFY(m->canvas->map().stubs[0].missing);
        QVERIFY(prompts.shown().isEmpty());

        // Asked again, the same window comes forward.
        map->trigger();
        QCOMPARE(mapOf(w), m);
        QCOMPARE(w.findChildren<frmVisualMap*>().size(), 1);
    }

    void noAdventureNoMap()
    {
        Prompts::ScriptedPrompts prompts;
        frmMain2 w;
        QVERIFY(!w.action("mnuMap")->isEnabled());
        w.mnuMap_Click();
        QVERIFY(!w.mapWindow());
        QVERIFY(prompts.shown().isEmpty());
    }

    void zoomAndFit()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        const double fitted = m->canvas->zoom();
        m->mnuZoomIn->trigger();
        QVERIFY(m->canvas->zoom() > fitted);
        m->mnuZoomOut->trigger();
        m->mnuZoomOut->trigger();
        QVERIFY(m->canvas->zoom() < fitted);
        m->mnuFit->trigger();
        QCOMPARE(m->canvas->zoom(), fitted);
        QVERIFY(m->mnuZoomIn->shortcuts().contains(QKeySequence(QKeySequence::ZoomIn)));
        QVERIFY(m->mnuZoomOut->shortcuts().contains(QKeySequence(QKeySequence::ZoomOut)));
        // Dragging pans.
        const QPointF before = m->canvas->pan();
        QTest::mousePress(m->canvas, Qt::LeftButton, {}, QPoint(50, 50));
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 70), m->canvas->mapToGlobal(QPointF(80, 70)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m->canvas, &move);
        QTest::mouseRelease(m->canvas, Qt::LeftButton, {}, QPoint(80, 70));
        QCOMPARE(m->canvas->pan() - before, QPointF(30, 20));
    }

    void doubleClickOpensTheEditorAndOkRedraws()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        doubleClickBox(m, 2);
        auto* e = qobject_cast<frmLocations*>(w.colOpenForms.value(QStringLiteral("Cat1-")).data());
        QVERIFY(e);
        QVERIFY(e->isVisible());
        QVERIFY(e->windowTitle().endsWith(QStringLiteral("2")));

        // Location 2 gets its way back to 1.
        IdeTest::typeInto(e->cmbMove[0], QStringLiteral("s"));
        IdeTest::typeInto(e->txtField[2], QStringLiteral("1"));
        e->cmdOK->click();
        QVERIFY(prompts.shown().isEmpty());
        QVERIFY(w.colOpenForms.isEmpty());

        // A new exit: laid out again once the burst of edits has ended.
        QVERIFY(m->layingOut());
        m->finishLayout();
        const MapLayout::Map& map = m->canvas->map();
        QCOMPARE(map.lines.size(), 2);
        for (const MapLayout::Line& l : map.lines)
            QVERIFY(!l.oneWay);
    }

    void keyboardChoosesMovesAndOpens()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        MapCanvas* c = m->canvas;
        QCOMPARE(c->focusPolicy(), Qt::StrongFocus);
        c->setCurrent(-1);
        QCOMPARE(spokenName(c), QStringLiteral("Map"));

        // The arrows: from none to the start, then to the nearest box that way.
        QTest::keyClick(c, Qt::Key_Right);
        QCOMPARE(chosen(c), 0);
        QCOMPARE(spokenName(c), QStringLiteral("Location 0: The gate (start)"));
        QTest::keyClick(c, Qt::Key_Right);
        QCOMPARE(chosen(c), 1);
        QTest::keyClick(c, Qt::Key_Up);
        QCOMPARE(chosen(c), 2);
        QCOMPARE(spokenName(c), QStringLiteral("Location 2: A tower"));
        QTest::keyClick(c, Qt::Key_Up); // nothing above: it stays
        QCOMPARE(chosen(c), 2);
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(chosen(c), 1);
        QTest::keyClick(c, Qt::Key_Left);
        QCOMPARE(chosen(c), 0);

        // Tab and Shift+Tab go round in order of number.
        QList<qint32> round;
        for (int k = 0; k < 4; ++k) {
            QTest::keyClick(c, Qt::Key_Tab);
            round << chosen(c);
        }
        QCOMPARE(round, QList<qint32>({1, 2, 3, 0}));
        QTest::keyClick(c, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(chosen(c), 3);
        QCOMPARE(spokenName(c), QStringLiteral("Location 3: A cellar"));

        // Ctrl+arrows move the view and keep the choice.
        const QPointF before = c->pan();
        QTest::keyClick(c, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(c, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(c->pan(), before - QPointF(c->width() / 8.0, c->height() / 8.0));
        QTest::keyClick(c, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(c, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(c->pan(), before);
        QCOMPARE(chosen(c), 3);

        // A box chosen out of view is brought into it.
        for (int k = 0; k < 8; ++k)
            c->zoomIn();
        for (int k = 0; k < 40; ++k)
            QTest::keyClick(c, Qt::Key_Left, Qt::ControlModifier);
        const auto shown = [c] {
            const QRectF& b = c->map().boxes[c->current()];
            return QRectF(c->rect()).contains(QRectF(c->toWidget(b.topLeft()), c->toWidget(b.bottomRight())));
        };
        QVERIFY(!shown());
        QTest::keyClick(c, Qt::Key_Tab);
        QCOMPARE(chosen(c), 0);
        QVERIFY(shown());

        // Return opens the chosen location, as a double click does; a redraw keeps the choice.
        QTest::keyClick(c, Qt::Key_Right);
        QTest::keyClick(c, Qt::Key_Up);
        QCOMPARE(chosen(c), 2);
        QTest::keyClick(c, Qt::Key_Return);
        auto* e = qobject_cast<frmLocations*>(w.colOpenForms.value(QStringLiteral("Cat1-")).data());
        QVERIFY(e);
        QVERIFY(e->windowTitle().endsWith(QStringLiteral("2")));
        e->cmdOK->click();
        QVERIFY(prompts.shown().isEmpty());
        QCOMPARE(chosen(c), 2);
    }

    void clickChoosesWithoutMovingTheView()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        MapCanvas* c = m->canvas;
        const int i = c->indexOf(1);
        const QPoint at = c->toWidget(c->map().boxes[i].center()).toPoint();
        const QPointF before = c->pan();
        QTest::mouseClick(c, Qt::LeftButton, {}, at);
        QCOMPARE(chosen(c), 1);
        QCOMPARE(c->pan(), before);
    }

    void firstOpeningFitsTheScreen()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        const QRect free = m->screen()->availableGeometry();
        QVERIFY2(free.contains(m->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(m->frameGeometry().left())
                                                                   .arg(m->frameGeometry().top())
                                                                   .arg(m->frameGeometry().width())
                                                                   .arg(m->frameGeometry().height())));
    }

    void placeAndZoomAreKept()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        QPointer<frmVisualMap> first = mapOf(w);
        QVERIFY(first);
        first->mnuZoomIn->trigger();
        first->mnuZoomIn->trigger();
        const double zoom = first->canvas->zoom();
        const QRect free = first->screen()->availableGeometry();
        const QRect place(free.topLeft() + QPoint(20, 30), QSize(500, 400));
        first->setGeometry(place);
        QCOMPARE(first->geometry(), place);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);

        w.mnuMap_Click();
        frmVisualMap* second = mapOf(w);
        QVERIFY(second);
        QCOMPARE(second->geometry(), place);
        QCOMPARE(qRound(second->canvas->zoom() * 1000), qRound(zoom * 1000));
        QVERIFY(prompts.shown().isEmpty());
    }

    void catalogueVisualMapOpensTheMap()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.buttonBar()->button(9)->click();
        QVERIFY(prompts.shown().isEmpty());
        QVERIFY(mapOf(w));
        QVERIFY(mapOf(w)->isVisible());
        QCOMPARE(w.findChildren<frmVisualMap*>().size(), 1);
    }

    void exportWritesEveryLocation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("svg") << "map.svg";
        QTest::newRow("png") << "map.png";
        QTest::newRow("no suffix: png") << "map";
    }

    void exportWritesEveryLocation()
    {
        QFETCH(QString, name);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        QCOMPARE(m->mnuExportMap->text(), QStringLiteral("Export Map\u2026"));
        const QString path = session.fresh(QStringLiteral("%1-") + name);
        prompts.queueText(path);
        m->mnuExportMap->trigger();
        QCOMPARE(prompts.shown().size(), 1); // the file dialog only
        QCOMPARE(prompts.shown().first().kind, Prompts::Shown::File);
        // Named after the adventure, beside it.
        const QFileInfo file(w.adventure().sAdventureFile);
        QCOMPARE(prompts.shown().first().directory, file.dir().filePath(file.completeBaseName() + QStringLiteral(".png")));
        if (name.endsWith(QStringLiteral(".svg"))) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString svg = QString::fromUtf8(f.readAll());
            QVERIFY(svg.startsWith(QStringLiteral("<?xml")) || svg.contains(QStringLiteral("<svg")));
            for (const MapLayout::Location& l : m->canvas->adventure().locations)
                QVERIFY2(svg.contains(QStringLiteral(">%1</text>").arg(l.number)), qPrintable(QString::number(l.number)));
            QVERIFY(svg.contains(QStringLiteral("d 77")));
            // Its size is stated at the resolution it is painted at: a viewer shows it as large
            // as the PNG.
            QXmlStreamReader xml(svg);
            QVERIFY(xml.readNextStartElement());
            QCOMPARE(xml.name(), QStringLiteral("svg"));
            const QImage png = MapPainter::image(m->canvas->adventure(), m->canvas->map());
            const double width = svgPixels(xml.attributes().value(QStringLiteral("width")));
            const double height = svgPixels(xml.attributes().value(QStringLiteral("height")));
            QVERIFY2(std::abs(width - png.width()) <= 1, qPrintable(QString::number(width)));
            QVERIFY2(std::abs(height - png.height()) <= 1, qPrintable(QString::number(height)));
        } else {
            const QString written = name.endsWith(QStringLiteral(".png")) ? path : path + QStringLiteral(".png");
            const QImage img(written);
            QVERIFY(!img.isNull());
            QVERIFY(img.width() > 100 && img.height() > 50);
        }
    }

    void exportThatCannotWriteSaysSo()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        prompts.queueAnswer(Prompts::Abort);
        QVERIFY(!m->exportMap(session.fresh(QStringLiteral("missing%1/dir/map.svg"))));
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY(prompts.shown().first().text.contains(QStringLiteral("Path/File access error")));
    }

    // A read or a layout that fails leaves the last map up, says in the status bar that it is
    // behind, and no export writes it; the next that succeeds brings it up to date. A read that
    // fails says so once, not again at the end of the burst it would have started.
    void aMapBehindTheAdventureIsNotExported_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QString>("behind");
        QTest::newRow("read") << true << "The adventure could not be read; the map is not up to date.";
        QTest::newRow("layout") << false << "The map could not be laid out; it is not up to date.";
    }

    void aMapBehindTheAdventureIsNotExported()
    {
        QFETCH(bool, readFails);
        QFETCH(QString, behind);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        Connection& cn = *w.adventure().connection();
        const auto layOut = m->layOut;
        cn.Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (4, 'A well', 'u 3')"));
        if (readFails) {
            cn.Execute(QStringLiteral("ALTER TABLE Locations RENAME TO LocationsAway"));
            prompts.queueAnswer(Prompts::Abort);
        } else {
            m->layOut = [](const MapLayout::Adventure&, const std::atomic<bool>&) -> std::optional<MapLayout::Map> {
                throw std::runtime_error("out of memory");
            };
        }
        m->redraw();
        m->finishLayout();
        QCOMPARE(prompts.shown().size(), readFails ? 1 : 0);
        QCOMPARE(m->lblSummary->text(), behind);
        QCOMPARE(m->canvas->adventure().locations.size(), 4);

        const QString path = session.fresh(QStringLiteral("behind%1.svg"));
        QVERIFY(!m->exportMap(path));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(prompts.shown().size(), readFails ? 2 : 1);
        QCOMPARE(prompts.shown().last().text, behind + QStringLiteral(" Nothing was exported."));
        // Asked from the menu, it says so before a file is asked for.
        m->mnuExportMap->trigger();
        QCOMPARE(prompts.shown().size(), readFails ? 3 : 2);
        QCOMPARE(prompts.shown().last().kind, Prompts::Shown::Message);

        if (readFails)
            cn.Execute(QStringLiteral("ALTER TABLE LocationsAway RENAME TO Locations"));
        else
            m->layOut = layOut;
        m->redraw();
        m->finishLayout();
        QCOMPARE(m->canvas->adventure().locations.size(), 5);
        QCOMPARE(m->lblSummary->text(), QStringLiteral("5 locations, 5 exits, 1 leading nowhere"));
        QVERIFY(m->exportMap(path));
        QVERIFY(QFile::exists(path));
    }

    // A hostile file: 10,000 rows, numbers far outside 0 to 255, twelve exits on every row,
    // some to themselves, some to numbers that no row holds.
    void hostileFileDraws()
    {
        QString exits, values;
        for (int k = 1; k <= 12; ++k)
            exits += QStringLiteral(", loc_exit%1").arg(k);
        const char* const dirs[12] = {"n", "s", "e", "w", "ne", "nw", "se", "sw", "u", "d", "out", "zz"};
        for (int k = 0; k < 12; ++k)
            values += QStringLiteral(", '%1 ' || ((x * %2 + %3) %% 400 - 50)").arg(QLatin1String(dirs[k])).arg(k + 3).arg(k * 17);
        values.replace(QStringLiteral("%%"), QStringLiteral("%"));
        const QString sql = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 9999) "
                                           "INSERT INTO Locations (loc_id, loc_desc%1) SELECT CASE WHEN x < 256 THEN x "
                                           "ELSE 100000 + x * 7919 END, 'Room ' || x%2 FROM c")
                                .arg(exits, values);
        IdeTest::OpenWindow fx(IdeTest::seededAdventure(session.fresh(QStringLiteral("h%1.sk")),
                                                        {sql, "UPDATE Locations SET loc_exit3 = 'e ' || loc_id WHERE loc_id BETWEEN 0 AND 255 AND loc_id % 5 = 0",
                                                         "UPDATE Sys SET sys_startlocation = -4"}));
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        QCOMPARE(m->canvas->adventure().locations.size(), 10000);
        QCOMPARE(m->canvas->adventure().startIndex, -1);
        QCOMPARE(m->canvas->map().boxes.size(), 10000);
        QVERIFY(!m->canvas->grab().isNull());
        m->canvas->zoomIn();
        QVERIFY(!m->canvas->grab().isNull());
        QVERIFY(prompts.shown().isEmpty());
    }

    void aClosedMapOpensAfresh()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        QPointer<frmVisualMap> first = mapOf(w);
        QVERIFY(first);
        first->close();
        // Asked again before the closed window has gone: a new one, which stays.
        w.mnuMap_Click();
        QPointer<frmVisualMap> second = mapOf(w);
        QVERIFY(second && second != first);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->canvas->adventure().locations.size(), 4);
    }

    // 64 blocks joined by up, down, in and out: the window says it is laying out, stays
    // usable, and shows the map when the worker is done.
    void manyBlocksLaidOutOffTheGuiThread()
    {
        const QString path = manyBlocks();
        QVERIFY(!path.isEmpty());
        IdeTest::OpenWindow fx(path);
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        auto* m = dynamic_cast<frmVisualMap*>(w.mapWindow());
        QVERIFY(m);
        QVERIFY(m->layingOut());
        QCOMPARE(m->lblSummary->text(), QStringLiteral("Laying out\u2026"));
        QCOMPARE(m->canvas->notice(), QStringLiteral("Laying out\u2026"));
        QVERIFY(!m->canvas->grab().isNull());
        // The window answers meanwhile: its commands run, the map takes the focus.
        m->mnuZoomIn->trigger();
        QApplication::setActiveWindow(m);
        m->canvas->setFocus();
        QVERIFY(m->canvas->hasFocus());
        QCOMPARE(m->canvas->current(), -1);
        // The worker's end comes through the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!m->layingOut(), 60000);
        QCOMPARE(m->canvas->notice(), QString());
        QCOMPARE(m->canvas->adventure().locations.size(), 255);
        QCOMPARE(m->canvas->map().boxes.size(), 255);
        QCOMPARE(m->lblSummary->text(), QStringLiteral("255 locations, 1528 exits, 0 leading nowhere"));
        // The focus that came first starts the keyboard at the start, as on a drawn map.
        QCOMPARE(chosen(m->canvas), 0);
        // The first map is fitted: all of it in view.
        const QRectF b = m->canvas->map().bounds;
        QVERIFY(QRectF(m->canvas->rect()).adjusted(-1, -1, 1, 1)
                    .contains(QRectF(m->canvas->toWidget(b.topLeft()), m->canvas->toWidget(b.bottomRight()))));
        QVERIFY(prompts.shown().isEmpty());
    }

    // A layout asked for gives up the running one: only the newest is shown, whenever the
    // older one ends.
    void aNewLayoutDropsTheStaleOne()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        auto* m = dynamic_cast<frmVisualMap*>(w.mapWindow());
        QVERIFY(m && m->layingOut());
        const quint64 first = m->layoutsStarted();
        w.adventure().connection()->Execute(
            QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (4, 'A well', 'u 3')"));
        m->redraw();
        m->flushLayout();
        QCOMPARE(m->layoutsStarted(), first + 1);
        m->finishLayout();
        QCOMPARE(m->canvas->adventure().locations.size(), 5);
        // Every worker done, every end that was on its way delivered: the map stays the newest.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!m->layingOut());
        QCOMPARE(m->canvas->adventure().locations.size(), 5);
        QCOMPARE(m->canvas->map().boxes.size(), 5);
        QCOMPARE(m->lblSummary->text(), QStringLiteral("5 locations, 5 exits, 1 leading nowhere"));
    }

    // Edits that leave every exit leading where it did show at once; others are gathered, and
    // a burst of them is laid out once.
    void editsRedrawInPlaceOrOnceForABurst()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        frmVisualMap* m = mapOf(w);
        QVERIFY(m);
        const quint64 before = m->layoutsStarted();
        const QList<QRectF> boxes = m->canvas->map().boxes;
        Connection& cn = *w.adventure().connection();

        // A text and an exit's wording: the same shape, shown at once without a layout.
        cn.Execute(QStringLiteral("UPDATE Locations SET loc_desc = 'A high tower', loc_exit1 = NULL WHERE loc_id = 2"));
        cn.Execute(QStringLiteral("UPDATE Locations SET loc_exit1 = 'down 77' WHERE loc_id = 3"));
        m->redraw();
        QVERIFY(!m->layingOut());
        QCOMPARE(m->layoutsStarted(), before);
        QCOMPARE(m->canvas->map().boxes, boxes);
        QCOMPARE(m->canvas->adventure().locations[2].caption, QStringLiteral("A high tower"));
        QCOMPARE(m->canvas->map().stubs[0].label, QStringLiteral("down 77"));
        QCOMPARE(m->canvas->map().stubs[0].tip, QStringLiteral("3: down 77 (no such location)"));

        // New exits, one edit after another: one layout for them all.
        for (int k = 0; k < 5; ++k) {
            cn.Execute(QStringLiteral("UPDATE Locations SET loc_exit%1 = 'u 0' WHERE loc_id = 2").arg(k + 1));
            m->redraw();
            QVERIFY(m->layingOut());
        }
        QCOMPARE(m->layoutsStarted(), before);
        m->finishLayout();
        QCOMPARE(m->layoutsStarted(), before + 1);
        QCOMPARE(m->canvas->adventure().locations[2].exits.size(), 5);
        QCOMPARE(m->canvas->map().stubs.size(), 6);
        QVERIFY(prompts.shown().isEmpty());
    }

    // Closed while it lays out: the worker is given up and nothing is left behind.
    void closedWhileLayingOut()
    {
        const QString path = manyBlocks();
        QVERIFY(!path.isEmpty());
        IdeTest::OpenWindow fx(path);
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        QPointer<frmVisualMap> m = dynamic_cast<frmVisualMap*>(w.mapWindow());
        QVERIFY(m && m->layingOut());
        m->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(prompts.shown().isEmpty());
    }

    void anotherAdventureClosesTheMap()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.mnuMap_Click();
        QPointer<QWidget> m = mapOf(w);
        QVERIFY(m);
        IdeTest::openThroughRecent(w, adventure());
        QVERIFY(!m || !m->isVisible());
    }
};

QTEST_MAIN(TestVisualMap)
#include "tst_visualmap.moc"
