#include "TestSupport.h"
class tst_schema : public QObject { Q_OBJECT private slots: void initTestCase() { initTestEnvironment(); } };
QTEST_MAIN(tst_schema)
#include "tst_schema.moc"
