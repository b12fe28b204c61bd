#include "EngineFixture.h"

class TestLoader : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestLoader)
#include "tst_loader.moc"
