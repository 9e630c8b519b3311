#include "TestSupport.h"
class tst_upgrade : public QObject { Q_OBJECT private slots: void initTestCase() { initTestEnvironment(); } };
QTEST_MAIN(tst_upgrade)
#include "tst_upgrade.moc"
