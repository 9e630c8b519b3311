#include "TestSupport.h"
class tst_startup : public QObject { Q_OBJECT private slots: void initTestCase() { initTestEnvironment(); } };
QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
