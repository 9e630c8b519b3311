#include "TestSupport.h"
class tst_connection : public QObject { Q_OBJECT private slots: void initTestCase() { initTestEnvironment(); } };
QTEST_MAIN(tst_connection)
#include "tst_connection.moc"
