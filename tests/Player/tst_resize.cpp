/*
 * Checks the Resizer against an in-memory window and controls. A window's first ResizeForm that
 * goes through records its inner size and each control's place. Each later call scales those
 * recorded places by the new inner size, as whole percentages truncated toward zero. FakeWindow
 * and FakeControl implement the Resize interfaces over plain fields, and resizeTo sets the inner
 * size before calling ResizeForm. The rows cover truncation, controls parked far to the left, line
 * ends, control arrays, windows the Resizer skips, a resize started inside another, a failing read
 * of the window's top and a new MDI child measured from its controls.
 */
#include "Player/Resize.h"
#include "Platform/Database/QtVbError.h"

#include <QRect>
#include <QTest>

#include <functional>
#include <memory>

using Resize::Resizer;

namespace {

// A control with every property by default; the flags take properties away.
struct FakeControl : Resize::Control {
    QString n;
    // Set only for members of a control array; two controls with the same name but different
    // indexes are recorded and scaled apart.
    std::optional<qint32> idx;
    bool line = false;
    // When false, the position getters report nothing and move refuses, so the Resizer leaves the
    // control where it is.
    bool movable = true;
    // When false, a move that carries a width or height is refused whole; the test of such a
    // control shows the Resizer still moves it and keeps its size.
    bool sizable = true;
    qint32 l = 0, t = 0, w = 0, h = 0;     // a control's place and size
    qint32 X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // a line's end points
    std::function<void()> onMove;

    FakeControl(QString name, QRect r) : n(std::move(name)), l(r.left()), t(r.top()), w(r.width()), h(r.height()) {}

    QRect rect() const { return QRect(l, t, w, h); }
    QString name() const override { return n; }
    std::optional<qint32> index() const override { return idx; }
    bool isLine() const override { return line; }
    // A line, or a control that cannot move, reports no place or size, so the Resizer has none of
    // these to record or scale.
    std::optional<double> left() const override { return movable && !line ? std::optional<double>(l) : std::nullopt; }
    std::optional<double> top() const override { return movable && !line ? std::optional<double>(t) : std::nullopt; }
    std::optional<double> width() const override { return movable && !line ? std::optional<double>(w) : std::nullopt; }
    std::optional<double> height() const override { return movable && !line ? std::optional<double>(h) : std::nullopt; }
    bool move(qint32 nl, qint32 nt, std::optional<qint32> nw, std::optional<qint32> nh) override
    {
        // A refused move changes no field; fields change only on a true return.
        if (!movable || line || (!sizable && (nw || nh)))
            return false;
        l = nl;
        t = nt;
        if (nw)
            w = *nw;
        if (nh)
            h = *nh;
        // Runs after the fields are set, so a hook sees the control already moved while the
        // Resizer is still inside its resize.
        if (onMove)
            onMove();
        return true;
    }
    // Only a line has end points; any other control reports none.
    std::optional<double> x1() const override { return line ? std::optional<double>(X1) : std::nullopt; }
    std::optional<double> y1() const override { return line ? std::optional<double>(Y1) : std::nullopt; }
    std::optional<double> x2() const override { return line ? std::optional<double>(X2) : std::nullopt; }
    std::optional<double> y2() const override { return line ? std::optional<double>(Y2) : std::nullopt; }
    // For a line the assignment runs and the comma gives true; for anything else && stops early
    // and nothing is written.
    bool setX1(qint32 v) override { return line && (X1 = v, true); }
    bool setY1(qint32 v) override { return line && (Y1 = v, true); }
    bool setX2(qint32 v) override { return line && (X2 = v, true); }
    bool setY2(qint32 v) override { return line && (Y2 = v, true); }
};

struct FakeWindow : Resize::Window {
    QString n = QStringLiteral("frmTest");
    // Starts at the snapshot size, 8640 by 6000, so a ResizeForm before any resizeTo records
    // these.
    double innerWidth = 8640, innerHeight = 6000;
    double topValue = 0;
    bool minimised = false;
    bool visible = true;
    bool mdi = false;
    int failTop = 0; // reads of the top that fail
    std::vector<std::unique_ptr<FakeControl>> ctls;
    // Each outer size the Resizer asked for, in order, for the MDI test.
    QList<QSize> outerSizesSet;

    FakeControl& add(const QString& name, QRect r)
    {
        ctls.push_back(std::make_unique<FakeControl>(name, r));
        return *ctls.back();
    }
    // An MDI child's frame: 120 twips across, 420 down.
    void setOuterSize(qint32 w, qint32 h) override
    {
        outerSizesSet << QSize(w, h);
        innerWidth = w - 120;
        innerHeight = h - 420;
    }
    double outerWidth() const override { return innerWidth + 120; }
    double outerHeight() const override { return innerHeight + 420; }
    QString name() const override { return n; }
    double scaleWidth() const override { return innerWidth; }
    double scaleHeight() const override { return innerHeight; }
    double top() const override
    {
        if (failTop > 0) {
            // top() is const in the interface, so the countdown casts the constness away; each
            // failing read uses up one.
            --const_cast<FakeWindow*>(this)->failTop;
            // Throws rather than returning, to show that ResizeForm lets the error out and still
            // clears its busy state.
            throw VbError::objectClosed();
        }
        return topValue;
    }
    bool isMinimised() const override { return minimised; }
    bool isVisible() const override { return visible; }
    void setVisible(bool v) override { visible = v; }
    bool isMdiChild() const override { return mdi; }
    // Raw pointers into ctls; they stay valid for as long as the window that owns the controls.
    QList<Resize::Control*> controls() override
    {
        QList<Resize::Control*> out;
        for (auto& c : ctls)
            out << c.get();
        return out;
    }
    // Sets the inner size first, because ResizeForm reads scaleWidth and scaleHeight from the
    // window.
    void resizeTo(Resizer& r, QSize inner)
    {
        innerWidth = inner.width();
        innerHeight = inner.height();
        r.ResizeForm(*this);
    }
};

// The control's place as recorded: left 1200, top 300, 2000 wide, 285 high.
const QRect Recorded(1200, 300, 2000, 285);
// The inner size most tests record first, the base of every later percentage.
const QSize Snapshot(8640, 6000);

} // namespace

class TestResize : public QObject {
    Q_OBJECT

private slots:
    // Each resize in order, the first at the snapshot size; where the control ends.
    void scaling_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("the first resize changes nothing") << QList<QSize>{Snapshot} << Recorded;
        // 12960 / 8640 is 150 % and 12000 / 6000 is 200 %, so left 1200 becomes 1800 and height
        // 285 becomes 570.
        QTest::newRow("150% across, 200% down") << QList<QSize>{Snapshot, {12960, 12000}} << QRect(1800, 600, 3000, 570);
        // Half of 285 is 142.5; the result truncates to 142.
        QTest::newRow("50% cuts toward zero") << QList<QSize>{Snapshot, {4320, 3000}} << QRect(600, 150, 1000, 142);
        // 8700 / 8640 is about 100.7 % and 6059 / 6000 about 100.98 %; both truncate to 100 %, so
        // nothing moves.
        QTest::newRow("between whole percentages") << QList<QSize>{Snapshot, {8700, 6059}} << Recorded;
        // Each resize scales the recorded place and not the last result, so after all these sizes
        // the snapshot size gives the recorded place back exactly.
        QTest::newRow("back to the snapshot size")
            << QList<QSize>{Snapshot, {4320, 3000}, {9999, 777}, {12960, 12000}, {100, 20000}, Snapshot} << Recorded;
    }

    void scaling()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(QRect, expected);
        Resizer r;
        FakeWindow w;
        FakeControl& c = w.add(QStringLiteral("txtInput"), Recorded);
        for (const QSize& s : sizes)
            w.resizeTo(r, s);
        QCOMPARE(c.rect(), expected);
        // Resizing the same window again adds no second entry.
        QCOMPARE(r.FormCount(), 1);
        QCOMPARE(r.ControlCount(), 1);
        QVERIFY(!r.Resizing());
    }

    void parkedControl_data()
    {
        QTest::addColumn<bool>("unparked");
        QTest::addColumn<qint32>("left");
        QTest::newRow("still parked") << false << -73200;
        QTest::newRow("brought back") << true << 1800;
    }

    void parkedControl()
    {
        QFETCH(bool, unparked);
        QFETCH(qint32, left);
        Resizer r;
        FakeWindow w;
        // A left of -73800 parks the control far off to the left; the Resizer records it 75000
        // higher, as 1200.
        FakeControl& c = w.add(QStringLiteral("cmdHidden"), QRect(-73800, 300, 2000, 285));
        w.resizeTo(r, Snapshot);
        QCOMPARE(r.ControlEntries().at(0).Left, 1200);
        QCOMPARE(c.l, -73800);
        if (unparked)
            c.l = 0;
        // At 150 % across, a control still parked goes to 1800 - 75000 = -73200; one brought back
        // on screen goes to 1800, scaled from its recorded place and not from its current 0.
        w.resizeTo(r, {12960, 6000});
        QCOMPARE(c.l, left);
    }

    void lineEnds()
    {
        Resizer r;
        FakeWindow w;
        FakeControl& line = w.add(QStringLiteral("linSplit"), QRect());
        line.line = true;
        line.X1 = 100;
        line.Y1 = 200;
        line.X2 = -74000; // this end parked
        line.Y2 = 400;
        w.resizeTo(r, Snapshot);
        w.resizeTo(r, {12960, 12000});
        // The parked end is recorded as -74000 + 75000 = 1000, scaled by 150 % to 1500 and parked
        // again; the other ends scale by 150 % across and 200 % down.
        QCOMPARE((QList<qint32>{line.X1, line.Y1, line.X2, line.Y2}), (QList<qint32>{150, 400, 1500 - 75000, 800}));
    }

    // Controls that take no move or no size, and a control array's members.
    void whatControlsAccept()
    {
        Resizer r;
        FakeWindow w;
        FakeControl& menu = w.add(QStringLiteral("mnuExit"), QRect(0, 0, 0, 0));
        menu.movable = false;
        FakeControl& fixed = w.add(QStringLiteral("imgIcon"), Recorded);
        fixed.sizable = false;
        FakeControl& first = w.add(QStringLiteral("cmdPick"), QRect(100, 100, 200, 200));
        first.idx = 0;
        FakeControl& second = w.add(QStringLiteral("cmdPick"), QRect(400, 100, 300, 200));
        second.idx = 1;
        w.resizeTo(r, Snapshot);
        // 17280 / 8640 and 12000 / 6000 are both 200 %.
        w.resizeTo(r, {17280, 12000});
        QCOMPARE(menu.rect(), QRect(0, 0, 0, 0));
        // A control that takes no new size is still moved, to twice its recorded place, and keeps
        // its 2000 by 285.
        QCOMPARE(fixed.rect(), QRect(2400, 600, 2000, 285));
        QCOMPARE(first.rect(), QRect(200, 200, 400, 400));
        // Both members share a name and are told apart by index, so each scales its own recorded
        // place: 400 becomes 800 and 300 wide becomes 600.
        QCOMPARE(second.rect(), QRect(800, 200, 600, 400));
    }

    void windowsLeftAlone_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<double>("top");
        QTest::newRow("a minimised window") << true << 0.0;
        QTest::newRow("a window far down") << false << 30000.0;
    }

    void windowsLeftAlone()
    {
        QFETCH(bool, minimised);
        QFETCH(double, top);
        Resizer r;
        FakeWindow w;
        FakeControl& c = w.add(QStringLiteral("txtInput"), Recorded);
        w.resizeTo(r, Snapshot);
        c.l = 50; // moved by hand: a resize that scaled would move it
        FakeWindow other;
        other.n = QStringLiteral("frmOther");
        FakeControl& o = other.add(QStringLiteral("txtInput"), Recorded);
        // Both windows are made to be skipped: the recorded one for its resize, the new one for
        // its first recording.
        w.minimised = other.minimised = minimised;
        w.topValue = other.topValue = top;
        w.resizeTo(r, {12960, 12000});
        other.resizeTo(r, Snapshot);
        QCOMPARE(c.rect(), QRect(50, 300, 2000, 285));
        QCOMPARE(o.rect(), Recorded);
        // The skipped new window is never recorded: FormCount stays at one and FindForm gives -1.
        QCOMPARE(r.FormCount(), 1);
        QVERIFY(r.FindForm(other) == -1);
    }

    // A resize that starts while another runs changes nothing.
    void nestedCallChangesNothing()
    {
        Resizer r;
        FakeWindow w, other;
        other.n = QStringLiteral("frmOther");
        other.add(QStringLiteral("txtInput"), Recorded);
        FakeControl& c = w.add(QStringLiteral("txtInput"), Recorded);
        bool sawResizing = false;
        // Runs inside w's first ResizeForm, when the Resizer moves the control.
        c.onMove = [&] {
            sawResizing = r.Resizing();
            r.ResizeForm(other);
        };
        w.resizeTo(r, Snapshot);
        QVERIFY(sawResizing);
        // The nested call for other returned without recording it.
        QCOMPARE(r.FindForm(other), -1);
        QVERIFY(!r.Resizing());
    }

    // A window first handed over without an inner size in one direction is recorded once it
    // has one; until then nothing moves.
    void zeroSizedWindow_data()
    {
        QTest::addColumn<QSize>("first");
        QTest::newRow("no width") << QSize(0, 6000);
        QTest::newRow("no height") << QSize(8640, 0);
    }

    void zeroSizedWindow()
    {
        QFETCH(QSize, first);
        Resizer r;
        FakeWindow w;
        FakeControl& c = w.add(QStringLiteral("txtInput"), Recorded);
        w.resizeTo(r, first);
        // With one side at zero, the first call records nothing and moves nothing.
        QCOMPARE(c.rect(), Recorded);
        QCOMPARE(r.FormCount(), 0);
        // This call is the first to record, so the snapshot comes from it and the next call scales
        // by 150 % and 200 %.
        w.resizeTo(r, Snapshot);
        w.resizeTo(r, {12960, 12000});
        QCOMPARE(c.rect(), QRect(1800, 600, 3000, 570));
    }

    // A resize that fails reaches the window's handler and leaves the next resize free to run.
    void failureClearsTheBusyFlag()
    {
        Resizer r;
        FakeWindow w;
        FakeControl& c = w.add(QStringLiteral("txtInput"), Recorded);
        w.resizeTo(r, Snapshot);
        // The next read of the window's top throws, in a resize that would otherwise scale by 150
        // % and 200 %.
        w.failTop = 1;
        w.innerWidth = 12960;
        w.innerHeight = 12000;
        QVERIFY_THROWS_EXCEPTION(VbError, r.ResizeForm(w));
        QVERIFY(!r.Resizing());
        // With the top readable again, the same sizes scale the control.
        r.ResizeForm(w);
        QCOMPARE(c.rect(), QRect(1800, 600, 3000, 570));
    }

    // A new MDI child is measured at the extent of its controls, then set back and scaled.
    void newMdiChild()
    {
        Resizer r;
        FakeWindow w;
        w.mdi = true;
        // With the frame of 120 by 420 added, the window is 6000 by 4000 outside.
        w.innerWidth = 6000 - 120;
        w.innerHeight = 4000 - 420;
        FakeControl& c = w.add(QStringLiteral("txtInput"), Recorded);
        r.ResizeForm(w);
        // The window is first set to just hold its control: 80 beyond its right edge (1200 + 2000)
        // and bottom (300 + 285), plus the frame, gives 3400 by 1085; then it goes back to 6000 by
        // 4000.
        QCOMPARE(w.outerSizesSet, (QList<QSize>{{3400, 1085}, {6000, 4000}}));
        // The recorded base is the inner size at the measuring step, 3280 by 665, not the size the
        // window started at.
        QCOMPARE(r.FormEntries().at(0).ScaleWidth, 3280);
        QCOMPARE(r.FormEntries().at(0).ScaleHeight, 665);
        // 179 % across (588000 / 3280), 538 % down (358000 / 665).
        QCOMPARE(c.rect(), QRect(2148, 1614, 3580, 1533));
    }
};

QTEST_MAIN(TestResize)
#include "tst_resize.moc"
