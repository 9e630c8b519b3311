// The date field driven by keys offscreen, as a clerk types into it.

#include "SolarCalendar.h"
#include "SolarDateEdit.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class TestZDate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setText_data();
    void setText();
    void leavingABox_data();
    void leavingABox();
    void typingAsAClerk();
    void yearTypedOverItsEnd_data();
    void yearTypedOverItsEnd();
    void pasteKeepsDigitsOnly();
    void arrowKeysWalkTheBoxes();
    void boxesStandYearMonthDayFromTheLeft();

private:
    QWidget *focused() const { return QApplication::focusWidget(); }

    std::unique_ptr<QWidget> m_window;
    SolarDateEdit *m_date = nullptr;
    QLineEdit *m_next = nullptr;
};

void TestZDate::initTestCase()
{
    initWidgetTestEnvironment();
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

void TestZDate::init()
{
    // A Saturday in Azar 1405: the year completion is relative to it.
    setClockTodayOverride(QDate(2026, 12, 12));
    m_window = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(m_window.get());
    m_date = new SolarDateEdit(m_window.get());
    m_date->setObjectName(QStringLiteral("Z_Date_0"));
    m_next = new QLineEdit(m_window.get());
    layout->addWidget(m_date);
    layout->addWidget(m_next);
    QVERIFY(showActive(m_window.get()));
    m_next->setFocus();
}

void TestZDate::cleanup()
{
    m_window.reset();
    setClockTodayOverride(QDate());
}

void TestZDate::setText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("valid") << QStringLiteral("1405/09/21") << QStringLiteral("1405/09/21");
    QTest::newRow("month and day above range")
        << QStringLiteral("1390/13/40") << QStringLiteral("1390/12/01");
    QTest::newRow("year below range, month 00")
        << QStringLiteral("1200/00/15") << QStringLiteral("1405/01/15");
    QTest::newRow("day 00") << QStringLiteral("1390/05/00") << QStringLiteral("1390/05/01");
    QTest::newRow("Persian digits, leap year's last day")
        << QStringLiteral("۱۴۰۳/۱۲/۳۰") << QStringLiteral("1403/12/30");
    QTest::newRow("parts without zeros") << QStringLiteral("1405/9/2") << QStringLiteral("1405/09/02");
    QTest::newRow("day without zero") << QStringLiteral("1405/09/2") << QStringLiteral("1405/09/02");
    // Days a month does not have become its last day.
    QTest::newRow("Mehr has 30 days") << QStringLiteral("1405/07/31") << QStringLiteral("1405/07/30");
    QTest::newRow("Bahman has 30 days") << QStringLiteral("1405/11/31") << QStringLiteral("1405/11/30");
    QTest::newRow("Shahrivar has 31 days") << QStringLiteral("1405/06/31") << QStringLiteral("1405/06/31");
    QTest::newRow("Esfand 1404 has 29 days") << QStringLiteral("1404/12/30") << QStringLiteral("1404/12/29");
    QTest::newRow("Esfand 1405 has 29 days") << QStringLiteral("1405/12/30") << QStringLiteral("1405/12/29");
    QTest::newRow("Esfand 1408 has 30 days") << QStringLiteral("1408/12/30") << QStringLiteral("1408/12/30");
}

void TestZDate::setText()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);

    // Set while the year box has the focus: setting from code still moves no focus.
    m_date->box(0)->setFocus();
    QSignalSpy lost(m_date, &SolarDateEdit::entryDone);
    m_date->setProperty("Text", value);
    QCOMPARE(m_date->property("Text").toString(), expected);
    QCOMPARE(focused(), m_date->box(0));
    QCOMPARE(lost.count(), 0);
}

void TestZDate::leavingABox_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("year empty") << 0 << QString() << QStringLiteral("1405");
    QTest::newRow("year 5") << 0 << QStringLiteral("5") << QStringLiteral("1405");
    QTest::newRow("year 6, next year") << 0 << QStringLiteral("6") << QStringLiteral("1406");
    QTest::newRow("year 7, not two years ahead") << 0 << QStringLiteral("7") << QStringLiteral("1397");
    QTest::newRow("year 9") << 0 << QStringLiteral("9") << QStringLiteral("1399");
    QTest::newRow("year 87") << 0 << QStringLiteral("87") << QStringLiteral("1387");
    QTest::newRow("year 03") << 0 << QStringLiteral("03") << QStringLiteral("1403");
    QTest::newRow("year 387") << 0 << QStringLiteral("387") << QStringLiteral("1387");
    QTest::newRow("year 407, three digits") << 0 << QStringLiteral("407") << QStringLiteral("1407");
    QTest::newRow("year 1100 below range") << 0 << QStringLiteral("1100") << QStringLiteral("1405");
    QTest::newRow("year 1390 stays") << 0 << QStringLiteral("1390") << QStringLiteral("1390");
    QTest::newRow("month 7") << 1 << QStringLiteral("7") << QStringLiteral("07");
    QTest::newRow("month empty") << 1 << QString() << QStringLiteral("01");
    QTest::newRow("month 00") << 1 << QStringLiteral("00") << QStringLiteral("01");
    QTest::newRow("day 7") << 2 << QStringLiteral("7") << QStringLiteral("07");
    QTest::newRow("day 0") << 2 << QStringLiteral("0") << QStringLiteral("01");
    QTest::newRow("day empty") << 2 << QString() << QStringLiteral("01");
}

void TestZDate::leavingABox()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    QLineEdit *edit = m_date->box(box);
    edit->setFocus();
    QVERIFY(m_date->fieldHasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
    typeText(edit, typed);
    m_next->setFocus();
    QCOMPARE(edit->text(), expected);
    QVERIFY(!m_date->fieldHasFocus());
}

void TestZDate::typingAsAClerk()
{
    QSignalSpy lost(m_date, &SolarDateEdit::entryDone);
    QSignalSpy changes(m_date, &SolarDateEdit::Change);
    QList<int> pressed;
    connect(m_date, &SolarDateEdit::KeyPress, this, [&](int &keyAscii) { pressed << keyAscii; });
    m_date->setText(QStringLiteral("1405/09/21"));

    // Entering the year selects its last two digits; the fourth digit moves on to the month.
    m_date->box(0)->setFocus();
    QCOMPARE(m_date->box(0)->selectedText(), QStringLiteral("05"));
    typeText(m_date->box(0), QStringLiteral("03"));
    QCOMPARE(m_date->box(0)->text(), QStringLiteral("1403"));
    QCOMPARE(focused(), m_date->box(1));
    QCOMPARE(m_date->box(1)->selectedText(), QStringLiteral("09"));

    // A month above 12 becomes 12 and the focus goes on to the day.
    typeText(m_date->box(1), QStringLiteral("15"));
    QCOMPARE(m_date->box(1)->text(), QStringLiteral("12"));
    QCOMPARE(focused(), m_date->box(2));

    // A day above 31 becomes 01, selected whole; the day box keeps the focus.
    typeText(m_date->box(2), QStringLiteral("45"));
    QCOMPARE(m_date->box(2)->text(), QStringLiteral("01"));
    QCOMPARE(m_date->box(2)->selectedText(), QStringLiteral("01"));
    QCOMPARE(focused(), m_date->box(2));

    // Letters, "/" and Persian letters are refused and reported as 0; Persian and
    // Arabic-Indic digits are digits.
    pressed.clear();
    typeText(m_date->box(2), QStringLiteral("a/سك"));
    QCOMPARE(m_date->box(2)->text(), QStringLiteral("01"));
    QCOMPARE(pressed, QList<int>({0, 0, 0, 0}));
    typeText(m_date->box(2), QStringLiteral("۲٣"));
    QCOMPARE(m_date->box(2)->text(), QStringLiteral("23"));
    QCOMPARE(pressed.mid(4), QList<int>({'2', '3'}));

    QTest::keyClick(m_date->box(2), Qt::Key_Backspace);
    QCOMPARE(m_date->box(2)->text(), QStringLiteral("2"));

    // Enter in the day box raises entryDone and the focus stays; in the other boxes it moves on.
    QTest::keyClick(m_date->box(2), Qt::Key_Return);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(focused(), m_date->box(2));
    m_date->box(0)->setFocus();
    QTest::keyClick(m_date->box(0), Qt::Key_Return);
    QCOMPARE(focused(), m_date->box(1));
    QTest::keyClick(m_date->box(1), Qt::Key_Enter);
    QCOMPARE(focused(), m_date->box(2));
    QCOMPARE(lost.count(), 1);

    // The day was left with one digit only while the focus went round: it was padded.
    QCOMPARE(m_date->text(), QStringLiteral("1403/12/02"));
    QVERIFY(changes.count() > 0);
}

void TestZDate::yearTypedOverItsEnd_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("shown"); // the field's date when the clerk tabs into it
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("year");
    const QDate azar1405(2026, 12, 12), esfand1399(2021, 3, 20), farvardin1404(2025, 3, 21);
    QTest::newRow("99 over 1405") << azar1405 << QStringLiteral("1405/09/21") << QStringLiteral("99")
                                  << QStringLiteral("1399");
    QTest::newRow("87 over 1405") << azar1405 << QStringLiteral("1405/09/21") << QStringLiteral("87")
                                  << QStringLiteral("1387");
    QTest::newRow("06, next year") << azar1405 << QStringLiteral("1405/09/21") << QStringLiteral("06")
                                   << QStringLiteral("1406");
    QTest::newRow("03 over 1399") << azar1405 << QStringLiteral("1399/12/30") << QStringLiteral("03")
                                  << QStringLiteral("1403");
    QTest::newRow("one digit then leaving")
        << azar1405 << QStringLiteral("1405/09/21") << QStringLiteral("9") << QStringLiteral("1399");
    QTest::newRow("empty box") << azar1405 << QString() << QStringLiteral("5") << QStringLiteral("1405");
    QTest::newRow("on the leap year's last day")
        << esfand1399 << QStringLiteral("1399/12/30") << QStringLiteral("00") << QStringLiteral("1400");
    QTest::newRow("01 on the leap year's last day")
        << esfand1399 << QStringLiteral("1399/12/30") << QStringLiteral("01") << QStringLiteral("1301");
    QTest::newRow("new year's day") << farvardin1404 << QStringLiteral("1404/01/01") << QStringLiteral("05")
                                    << QStringLiteral("1405");
}

void TestZDate::yearTypedOverItsEnd()
{
    QFETCH(QDate, today);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, year);
    setClockTodayOverride(today);
    m_date->setText(shown.isEmpty() ? QStringLiteral("1405/09/21") : shown);
    QLineEdit *box = m_date->box(0);
    if (shown.isEmpty())
        box->clear();
    // Tab from the field before, as a clerk enters it.
    m_next->setFocus();
    QTest::keyClick(m_next, Qt::Key_Tab);
    QCOMPARE(focused(), box);
    typeText(box, typed);
    m_next->setFocus();
    QCOMPARE(box->text(), year);
}

void TestZDate::pasteKeepsDigitsOnly()
{
    QApplication::clipboard()->setText(QStringLiteral("x۱۳۹۹/۱۲-ab"));
    m_date->box(0)->setFocus();
    m_date->box(0)->selectAll();
    QTest::keyClick(m_date->box(0), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_date->box(0)->text(), QStringLiteral("1399"));

    // Text arriving by other roads (drop, context menu) passes the same filter.
    m_date->box(2)->setFocus();
    m_date->box(2)->selectAll();
    m_date->box(2)->insert(QStringLiteral("٢ب"));
    QCOMPARE(m_date->box(2)->text(), QStringLiteral("2"));
}

void TestZDate::arrowKeysWalkTheBoxes()
{
    m_date->setText(QStringLiteral("1405/09/21"));
    QLineEdit *month = m_date->box(1);
    month->setFocus();
    month->setCursorPosition(1);

    // Inside the text the arrows move the caret; at the edge they walk to the box on that
    // side, which is the year on the left and the day on the right.
    int moves = 0;
    while (focused() == month && moves++ < 4)
        QTest::keyClick(month, Qt::Key_Left);
    QCOMPARE(focused(), m_date->box(0));
    QCOMPARE(moves, 2);

    month->setFocus();
    month->setCursorPosition(1);
    moves = 0;
    while (focused() == month && moves++ < 4)
        QTest::keyClick(month, Qt::Key_Right);
    QCOMPARE(focused(), m_date->box(2));
    QCOMPARE(moves, 2);

    // Nothing lies left of the year or right of the day.
    m_date->box(2)->setCursorPosition(0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_date->box(2), Qt::Key_Right);
    QCOMPARE(focused(), m_date->box(2));
}

void TestZDate::boxesStandYearMonthDayFromTheLeft()
{
    QCOMPARE(m_window->layoutDirection(), Qt::RightToLeft);
    // The right-to-left layout put the field at the right of its neighbour...
    QVERIFY(m_date->x() > m_next->x());
    // ...but inside it the date still reads year, month, day from the left.
    const QList<QWidget *> order = {m_date->box(0), m_date->findChild<QWidget *>(QStringLiteral("Label1_0")),
                                    m_date->box(1), m_date->findChild<QWidget *>(QStringLiteral("Label1_1")),
                                    m_date->box(2)};
    for (qsizetype i = 1; i < order.size(); ++i)
        QVERIFY(order[i - 1]->geometry().right() < order[i]->geometry().left());
    QVERIFY(m_date->box(2)->geometry().right() < m_date->width());
    QCOMPARE(m_date->box(0)->width(), m_date->box(1)->width() * 2);
}

QTEST_MAIN(TestZDate)
#include "tst_dateedit.moc"
