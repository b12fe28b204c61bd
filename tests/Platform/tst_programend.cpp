#include "Platform/ProgramEnd.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// A window whose close handler always refuses; ending the program must not ask it.
class StubbornWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Returns 0 when something made the loop leave (as QCoreApplication::exit(0) does), or 1
// when the loop went on to handle the events posted after `start`.
int runLoop(QEventLoop& loop, const std::function<void()>& start)
{
    QTimer::singleShot(0, &loop, [&loop, start] {
        start();
        QTimer::singleShot(0, &loop, [&loop] { loop.exit(1); });
    });
    return loop.exec();
}

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ProgramEnd::setHandler({}); }

    void handlerReplacesDefault()
    {
        int first = 0;
        int second = 0;
        QVERIFY(!ProgramEnd::setHandler([&first] { ++first; }));

        QWidget window;
        window.show();
        QEventLoop loop;
        QCOMPARE(runLoop(loop, [] { ProgramEnd::endProgram(); }), 1);
        QCOMPARE(first, 1);
        QVERIFY(window.isVisible());

        const std::function<void()> previous = ProgramEnd::setHandler([&second] { ++second; });
        ProgramEnd::endProgram();
        QCOMPARE(second, 1);
        QVERIFY(previous);
        previous();
        QCOMPARE(first, 2);

        // Putting the previous handler back restores it.
        ProgramEnd::setHandler(previous);
        ProgramEnd::endProgram();
        QCOMPARE(first, 3);
        QCOMPARE(second, 1);
    }

    // Last: QCoreApplication::exit() leaves later event loops of this process quitting at
    // once until the application's own exec() runs, which a test never calls.
    void defaultClosesWindowsAndLeavesLoops()
    {
        StubbornWindow stubborn;
        stubborn.show();
        QPointer<QWidget> deleteOnClose = new QWidget;
        deleteOnClose->setAttribute(Qt::WA_DeleteOnClose);
        deleteOnClose->show();
        QVERIFY(stubborn.isVisible());

        QEventLoop outer;
        int innerResult = -1;
        const int outerResult = runLoop(outer, [&innerResult] {
            QEventLoop inner;
            innerResult = runLoop(inner, [] { ProgramEnd::endProgram(); });
        });

        QCOMPARE(innerResult, 0);
        QCOMPARE(outerResult, 0);
        QVERIFY(!stubborn.isVisible());
        QTRY_VERIFY(deleteOnClose.isNull());
    }
};

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
