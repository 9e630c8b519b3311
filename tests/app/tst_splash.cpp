// The splash where the platform blends windows (a private X server): it fades in over a
// second of its clock, then the login takes the keyboard.
#include "LoginSplash.h"
#include "RealXServer.h"
#include "Skins.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QProgressBar>

namespace {
QString xServerProblem;
} // namespace

class tst_splash : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!xServerProblem.isEmpty())
            QFAIL(qPrintable(xServerProblem));
        initWidgetTestEnvironment();
    }

    void fadeLastsASecond()
    {
        QVERIFY(translucentWindows());
        ManualClock clock;
        LoginSplash w;
        w.setClock(clock);
        w.show();
        auto *progress = child<QProgressBar>(&w, "ProgressBar1");
        auto *login = child<QWidget>(&w, "Frame1");
        QVERIFY(!w.isLoginReady());
        QVERIFY(!login->isVisible());
        QVERIFY(w.windowOpacity() < 0.01);

        // Half the second: half the bar, half the light, no login yet.
        clock.advance(500);
        QTRY_COMPARE(progress->value(), 50);
        QVERIFY2(qAbs(w.windowOpacity() - 0.49) < 0.01, qPrintable(QString::number(w.windowOpacity())));
        QVERIFY(!login->isVisible());

        // The fade ends one step before the bar is full.
        clock.advance(479);
        QTRY_COMPARE(progress->value(), 97);
        QVERIFY(!w.isLoginReady());
        clock.advance(1);
        QTRY_VERIFY(w.isLoginReady());
        QCOMPARE(w.fadeMilliseconds(), 980);
        QCOMPARE(w.windowOpacity(), 1.0);
        QCOMPARE(progress->value(), 100);
        QVERIFY(login->isVisible());
        QCOMPARE(w.focusWidget(), child<QWidget>(&w, "TxT_0"));
    }
};

int main(int argc, char **argv)
{
    RealXServer server;
    if (!server.start(&xServerProblem))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_splash test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_splash.moc"
