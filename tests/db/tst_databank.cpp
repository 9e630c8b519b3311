/*
 * Runs a test case whose only slot prepares the shared test environment.
 */
#include "TestSupport.h"
class tst_databank : public QObject { Q_OBJECT private slots: void initTestCase() { initTestEnvironment(); } };
QTEST_MAIN(tst_databank)
#include "tst_databank.moc"
