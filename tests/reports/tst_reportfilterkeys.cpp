// Enter through the report filter as a clerk presses it: keys sent by xdotool to a private
// Xvfb, so the main Enter and the keypad's (which X sends with the keypad modifier) reach the
// form exactly as on a desktop. On both engines, since the lookup fields look their names up.
#include "LookupField.h"
#include "RealXServer.h"
#include "ReportFilterForm.h"
#include "ReportFixture.h"
#include "Session.h"
#include "SolarDateEdit.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
RealXServer *xServer = nullptr;
QString xServerProblem;

bool xdotool(const QStringList &arguments)
{
    QString why;
    if (!RealXServer::xdotool(arguments, &why)) {
        qWarning().noquote() << why;
        return false;
    }
    return true;
}

bool press(const QString &key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        if (!xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"), key}))
            return false;
    return true;
}

bool type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool hasFocus(const QWidget *w)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}
} // namespace

class tst_reportfilterkeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!xServer)
            QFAIL(qPrintable(xServerProblem));
        initWidgetTestEnvironment();
    }
    void cleanup() { dropTestDatabase(); }

    void enterMovesThroughTheRows_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("enter");
        for (const char *e : {"sqlite", "psql"})
            for (const char *key : {"Return", "KP_Enter"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(e), QLatin1String(key))))
                    << QString::fromLatin1(e) << QString::fromLatin1(key);
    }
    void enterMovesThroughTheRows()
    {
        QFETCH(QString, engine);
        QFETCH(QString, enter);
        QString why;
        QVERIFY2(openTestDatabase(engine, &why), qPrintable(why));
        Session::today = QStringLiteral("1405/03/01");
        QVERIFY(seedReportLetters());

        ReportFilterForm form(1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // No window manager: the X focus is given to the window directly.
        QVERIFY(xdotool(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(form.winId())}));
        QTRY_VERIFY(form.isActiveWindow());
        auto *first = child<QCheckBox>(&form, "CheBox_0");
        QTRY_VERIFY(hasFocus(first));

        // A row left clear is passed over with its boxes.
        QVERIFY(press(enter, 9));
        QTRY_VERIFY(hasFocus(child(&form, "CheBox_9")));

        // The subject row: ticked with the space bar, codes typed, each name beside its code.
        auto *fromSubject = child<LookupField>(&form, "Z_Select_14");
        auto *toSubject = child<LookupField>(&form, "Z_Select_15");
        QVERIFY(press(QStringLiteral("space")) && press(enter));
        QTRY_VERIFY(hasFocus(fromSubject));
        QVERIFY(type(QStringLiteral("2")) && press(enter));
        QTRY_VERIFY(hasFocus(toSubject));
        QCOMPARE(fromSubject->text(), QStringLiteral("اداري"));
        QVERIFY(fromSubject->titleBox()->isVisible());
        QVERIFY(fromSubject->titleBox()->width() > fromSubject->codeBox()->width());
        QVERIFY(type(QStringLiteral("2")) && press(enter));
        QTRY_VERIFY(hasFocus(child(&form, "CheBox_10")));
        QCOMPARE(toSubject->text(), QStringLiteral("اداري"));

        // The letter date: year, month and day, then the "to" date, then the next row.
        QVERIFY(press(enter, 3));
        QTRY_VERIFY(hasFocus(child(&form, "CheBox_13")));
        auto *fromDate = child<SolarDateEdit>(&form, "Z_Date_0");
        auto *toDate = child<SolarDateEdit>(&form, "Z_Date_1");
        QVERIFY(press(QStringLiteral("space")) && press(enter));
        QTRY_VERIFY(hasFocus(fromDate));
        QVERIFY(press(enter, 3));
        QTRY_VERIFY(hasFocus(toDate));
        QVERIFY(press(enter, 3));
        QTRY_VERIFY(hasFocus(child(&form, "CheBox_14")));

        // A text row.
        QVERIFY(press(enter) && press(QStringLiteral("space")) && press(enter));
        auto *fromNumber = child<QLineEdit>(&form, "TxT_0");
        QTRY_VERIFY(hasFocus(fromNumber));
        QVERIFY(press(enter));
        QTRY_VERIFY(hasFocus(child(&form, "TxT_1")));
        QVERIFY(press(enter));
        QTRY_VERIFY(hasFocus(child(&form, "CheBox_16")));

        // After the last row the three lists, then the report button.
        QVERIFY(press(enter, 4));
        QTRY_VERIFY(hasFocus(child(&form, "Combox_0")));
        QVERIFY(press(enter));
        QTRY_VERIFY(hasFocus(child(&form, "Combox_4")));
        QVERIFY(press(enter));
        QTRY_VERIFY(hasFocus(child(&form, "Combox_5")));
        QVERIFY(press(enter));
        QTRY_VERIFY(hasFocus(child(&form, "cmdSelect")));
        QVERIFY(!child<QComboBox>(&form, "Combox_0")->view()->isVisible());

        // What was typed is what the report asks for: subject 2, the two dates.
        LetterFilter filter;
        QVERIFY(form.currentFilter(&filter));
        QCOMPARE(filter.conditions.size(), 3);
        QCOMPARE(filter.conditions[0].from.toLongLong(), 2);
        QCOMPARE(filter.conditions[1].from.toString(), QStringLiteral("1388/01/01"));
        QCOMPARE(filter.conditions[1].to.toString(), QStringLiteral("1405/03/01"));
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
    tst_reportfilterkeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportfilterkeys.moc"
