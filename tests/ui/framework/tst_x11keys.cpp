// The keys whose meaning depends on what the X server really sends: the language switch
// (Alt+Shift in either order) and the zero-width non-joiner (Shift+Space). Keys are pressed
// with xdotool on a private Xvfb, so Qt sees them exactly as on a clerk's desktop.
#include "InputLanguage.h"
#include "RealXServer.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {
RealXServer *xServer = nullptr;
QString xServerProblem;
} // namespace

class tst_x11keys : public QObject
{
    Q_OBJECT

private:
    QDialog *m_window = nullptr;
    QLineEdit *m_box = nullptr;

    bool keys(const QString &chord)
    {
        QString why;
        if (!RealXServer::xdotool(
                {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"), chord}, &why)) {
            qWarning().noquote() << why;
            return false;
        }
        return true;
    }
    bool type(const QString &text)
    {
        QString why;
        if (!RealXServer::xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}, &why)) {
            qWarning().noquote() << why;
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!xServer)
            QFAIL(qPrintable(xServerProblem));
        initWidgetTestEnvironment();
        InputLanguage::instance().install();
    }

    void init()
    {
        setKeyboardLayout(1);
        m_window = new QDialog;
        m_box = new QLineEdit(m_window);
        auto *layout = new QVBoxLayout(m_window);
        layout->addWidget(m_box);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // No window manager: the X focus is given to the window directly.
        QVERIFY(RealXServer::xdotool(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(m_window->winId())}));
        QTRY_VERIFY(m_window->isActiveWindow());
        m_box->setFocus();
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void altShiftSwitchesInBothOrders_data()
    {
        QTest::addColumn<QString>("chord");
        QTest::newRow("Alt held, then Shift") << QStringLiteral("alt+shift");
        QTest::newRow("Shift held, then Alt") << QStringLiteral("shift+alt");
    }
    void altShiftSwitchesInBothOrders()
    {
        QFETCH(QString, chord);
        QCOMPARE(InputLanguage::instance().layout(), 1);
        QVERIFY(keys(chord));
        QTRY_COMPARE(InputLanguage::instance().layout(), 2);
        QVERIFY(type(QStringLiteral("O'Neil")));
        QTRY_COMPARE(m_box->text(), QStringLiteral("O'Neil"));
        QVERIFY(keys(chord));
        QTRY_COMPARE(InputLanguage::instance().layout(), 1);
        QVERIFY(type(QStringLiteral(" sghl")));
        QTRY_COMPARE(m_box->text(), QStringLiteral("O'Neil سلام"));
    }

    void shiftSpaceTypesTheNonJoiner()
    {
        QVERIFY(type(QStringLiteral("ld")));
        QVERIFY(keys(QStringLiteral("shift+space")));
        QVERIFY(type(QStringLiteral("v,l l")));
        QTRY_COMPARE(m_box->text(), QStringLiteral("می\u200Cروم م"));
        // In the Latin layout Shift+Space stays a space.
        setKeyboardLayout(2);
        m_box->clear();
        QVERIFY(type(QStringLiteral("a")));
        QVERIFY(keys(QStringLiteral("shift+space")));
        QVERIFY(type(QStringLiteral("b")));
        QTRY_COMPARE(m_box->text(), QStringLiteral("a b"));
    }
};

int main(int argc, char **argv)
{
    RealXServer server;
    if (server.start(&xServerProblem))
        xServer = &server;
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    tst_x11keys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11keys.moc"
