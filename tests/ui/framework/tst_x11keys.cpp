// The keys whose meaning depends on what the X server really sends: the language switch
// (Alt+Shift in either order), the zero-width non-joiner (Shift+Space) and Ctrl+End on a
// grid filled from a query. Keys are pressed
// with xdotool on a private Xvfb, so Qt sees them exactly as on a clerk's desktop.
#include "DataAccess.h"
#include "GridQueryModel.h"
#include "Grids.h"
#include "InputLanguage.h"
#include "RealXServer.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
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

    void ctrlEndReachesTheLastRow_data() { addEngineRows(); }
    void ctrlEndReachesTheLastRow()
    {
        // A list longer than the rows a grid reads at first: one Ctrl+End, as X delivers it,
        // goes to its last row.
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const int rows = 3000;
        QVERIFY(
            execCommand(QStringLiteral("CREATE TABLE Keys_T (ID INTEGER PRIMARY KEY, Name VARCHAR(50))")));
        QVERIFY(execCommand(
            SqlContext::main().dialect().engine() == Engine::Psql
                ? QStringLiteral("INSERT INTO Keys_T SELECT g, 'نام ' || g FROM generate_series(1, %1) g")
                      .arg(rows)
                : QStringLiteral(
                      "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                      "INSERT INTO Keys_T SELECT n, 'نام ' || n FROM g")
                      .arg(rows)));
        QTableView grid(m_window);
        m_window->layout()->addWidget(&grid);
        m_window->resize(500, 400);
        QVERIFY(fillGrid(
            &grid, QStringLiteral("SELECT ID, Name AS \"نام\", 1 AS \"رديف\" FROM Keys_T ORDER BY Name DESC"),
            {}, true, -1, -1, 1, true));
        QVERIFY(gridModel(&grid)->rowCount() < rows);
        QVERIFY(selectGridRow(&grid, 0));
        grid.setFocus();
        QTRY_VERIFY(grid.hasFocus());
        QVERIFY(keys(QStringLiteral("ctrl+End")));
        QTRY_COMPARE(grid.currentIndex().row(), rows - 1);
        QCOMPARE(grid.model()->rowCount(), rows);
        // In descending order of the names "نام 1" comes last; its row number is the count.
        QCOMPARE(gridCurrentKey(&grid).toInt(), 1);
        QCOMPARE(gridCellText(&grid, rows - 1, 1), QStringLiteral("نام 1"));
        QCOMPARE(gridCellText(&grid, rows - 1, 2), QString::number(rows));
        dropTestDatabase();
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
