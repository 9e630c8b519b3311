// Today's date and sentence from the real calendar and ICU, the date-text rule, number words
// and the day watcher.

// A program without windows links the calendar: neither Qt Widgets nor Qt Gui may come in
// through its dependencies.
#if defined(QT_WIDGETS_LIB) || defined(QT_GUI_LIB)
#error "velor_calendar must build without Qt Widgets and Qt Gui"
#endif

#include "DateTexts.h"
#include "DayWatcher.h"
#include "NumberWords.h"
#include "Session.h"
#include "SolarCalendar.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

// Runs against the real calendar and ICU; the clock override and the status bar writer are
// process-wide hooks, so every test that sets them relies on cleanup to undo them.
class TestPersianDate : public QObject
{
    Q_OBJECT
private slots:
    // Called once before all tests, so the Session fields start from known values.
    void initTestCase() { resetSession(); }
    // Passing a null date and a null writer after each test keeps one test's date or writer from
    // carrying into the next.
    void cleanup()
    {
        setClockTodayOverride(QDate());
        setStatusBarWriter(nullptr);
    }

    void today_data();
    void today();
    void dateFormat_data();
    void dateFormat();
    void numberWords_data();
    void numberWords();
    void watcherFollowsTheCalendarDay();
};

// Each row gives a Gregorian date, the unpadded solar Hijri text, the zero-padded date and the
// spoken sentence; the rows cover both kinds of year end, e.g. 2025-03-20 is 1403/12/30 in a leap
// year while 2026-03-20 is 1404/12/29 and the next day 2026-03-21 is 1405/1/1. The expected
// sentences begin with a space and are compared character for character, including which form of
// each letter is used.
void TestPersianDate::today_data()
{
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<QString>("calendarText");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("sentence");

    QTest::newRow("last day of 1404")
        << QDate(2026, 3, 20) << QStringLiteral("1404/12/29") << QStringLiteral("1404/12/29")
        << QStringLiteral(" جمعه بیست و نه اسفند ماه سال هزار و چهارصد و چهار");
    QTest::newRow("Nowruz 1405") << QDate(2026, 3, 21) << QStringLiteral("1405/1/1")
                                 << QStringLiteral("1405/01/01")
                                 << QStringLiteral(" شنبه یک فروردين ماه سال هزار و چهارصد و پنج");
    QTest::newRow("leap day of 1403")
        << QDate(2025, 3, 20) << QStringLiteral("1403/12/30") << QStringLiteral("1403/12/30")
        << QStringLiteral(" پنج شنبه سی اسفند ماه سال هزار و چهارصد و سه");
    QTest::newRow("Nowruz 1404") << QDate(2025, 3, 21) << QStringLiteral("1404/1/1")
                                 << QStringLiteral("1404/01/01")
                                 << QStringLiteral(" جمعه یک فروردين ماه سال هزار و چهارصد و چهار");
    QTest::newRow("Nowruz 1403") << QDate(2024, 3, 20) << QStringLiteral("1403/1/1")
                                 << QStringLiteral("1403/01/01")
                                 << QStringLiteral(" چهارشنبه یک فروردين ماه سال هزار و چهارصد و سه");
    QTest::newRow("Saturday in Azar")
        << QDate(2026, 12, 12) << QStringLiteral("1405/9/21") << QStringLiteral("1405/09/21")
        << QStringLiteral(" شنبه بیست و یک آذر ماه سال هزار و چهارصد و پنج");
    QTest::newRow("Sunday in Dey") << QDate(2027, 1, 3) << QStringLiteral("1405/10/13")
                                   << QStringLiteral("1405/10/13")
                                   << QStringLiteral(" يكشنبه سیزده دي ماه سال هزار و چهارصد و پنج");
    QTest::newRow("Monday in Mehr") << QDate(2008, 10, 6) << QStringLiteral("1387/7/15")
                                    << QStringLiteral("1387/07/15")
                                    << QStringLiteral(" دوشنبه پانزده مهر ماه سال هزار و سیصد و هشتاد و هفت");
    QTest::newRow("Tuesday in Ordibehesht")
        << QDate(2026, 5, 12) << QStringLiteral("1405/2/22") << QStringLiteral("1405/02/22")
        << QStringLiteral(" سه شنبه بیست و دو ارديبهشت ماه سال هزار و چهارصد و پنج");
}

void TestPersianDate::today()
{
    QFETCH(QDate, gregorian);
    QFETCH(QString, calendarText);
    QFETCH(QString, dateText);
    QFETCH(QString, sentence);

    // The calendar text is unpadded, e.g. "1405/1/1", before padDateText turns it into the stored
    // form.
    QCOMPARE(solarHijriText(gregorian), calendarText);

    QStringList written;
    // The writer records each date and sentence pair sent to the status bar, in the order they
    // arrive.
    setStatusBarWriter([&](const QString &d, const QString &s) { written << d << s; });
    setClockTodayOverride(gregorian);
    // With false the Session fields are filled but nothing reaches the status bar; the later call
    // with true must send exactly one pair, the padded date first.
    updateToday(false);
    QCOMPARE(Session::today, dateText);
    QCOMPARE(Session::todayText, sentence);
    QVERIFY(written.isEmpty());

    Session::today.clear();
    updateToday(true);
    QCOMPARE(written, QStringList({dateText, sentence}));
}

// The input is always split on "/", while the separator argument only sets what joins the padded
// output, so "1405/9/1" with "-" gives "1405-09-01"; the year is never padded.
void TestPersianDate::dateFormat_data()
{
    QTest::addColumn<QString>("calendarText");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one-digit month and day")
        << QStringLiteral("1387/5/3") << QStringLiteral("/") << QStringLiteral("1387/05/03");
    QTest::newRow("one-digit day") << QStringLiteral("1387/12/3") << QStringLiteral("/")
                                   << QStringLiteral("1387/12/03");
    QTest::newRow("one-digit month") << QStringLiteral("1387/1/23") << QStringLiteral("/")
                                     << QStringLiteral("1387/01/23");
    QTest::newRow("already full") << QStringLiteral("1387/11/21") << QStringLiteral("/")
                                  << QStringLiteral("1387/11/21");
    QTest::newRow("other separator") << QStringLiteral("1405/9/1") << QStringLiteral("-")
                                     << QStringLiteral("1405-09-01");
}

void TestPersianDate::dateFormat()
{
    QFETCH(QString, calendarText);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(padDateText(calendarText, separator), expected);
}

// Mode 0 words a count and mode 1 words an amount: for 1405 the count starts with the bare word
// for thousand and the amount puts the word for one before it, and for 100 only the amount uses
// the one-hundred form. The bare thousand is not limited to the front: 1001000 keeps one before
// million but not before thousand. At 10^12 the words go thousand billion, so the scales stop at
// billion and thousands repeat above it.
void TestPersianDate::numberWords_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << 0 << QStringLiteral("صفر");
    QTest::newRow("year") << qint64(1405) << 0 << QStringLiteral("هزار و چهارصد و پنج");
    QTest::newRow("year as an amount") << qint64(1405) << 1 << QStringLiteral("یک هزار و چهارصد و پنج");
    QTest::newRow("twenty-one thousand") << qint64(21000) << 0 << QStringLiteral("بیست و یک هزار");
    QTest::newRow("a million and a thousand") << qint64(1001000) << 0 << QStringLiteral("یک میلیون و هزار");
    QTest::newRow("amount") << qint64(1234567) << 1
                            << QStringLiteral("یک میلیون و دویست و سی و چهار هزار و پانصد و شصت و هفت");
    QTest::newRow("twelve-digit amount")
        << qint64(205000000000) << 1 << QStringLiteral("دویست و پنج میلیارد");
    // A hundred on a cheque; other hundreds are one word already.
    QTest::newRow("cheque 100") << qint64(100) << 1 << QStringLiteral("یکصد");
    QTest::newRow("cheque 101") << qint64(101) << 1 << QStringLiteral("یکصد و یک");
    QTest::newRow("cheque 1100") << qint64(1100) << 1 << QStringLiteral("یک هزار و یکصد");
    QTest::newRow("cheque 100000") << qint64(100000) << 1 << QStringLiteral("یکصد هزار");
    QTest::newRow("cheque 500") << qint64(500) << 1 << QStringLiteral("پانصد");
    QTest::newRow("count 100") << qint64(100) << 0 << QStringLiteral("صد");
    QTest::newRow("thousand billion") << qint64(1000000000000) << 0 << QStringLiteral("هزار میلیارد");
    QTest::newRow("thousand billion and a thousand")
        << qint64(1000000001000) << 0 << QStringLiteral("هزار میلیارد و هزار");
}

void TestPersianDate::numberWords()
{
    QFETCH(qint64, value);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    // The global scope is named because the slot numberWords in this class hides the free function
    // of the same name.
    QCOMPARE(::numberWords(value, mode), expected);
}

void TestPersianDate::watcherFollowsTheCalendarDay()
{
    // The day starts on 2026-03-20 with Session already filled, so checkNow finds no change and
    // emits nothing.
    setClockTodayOverride(QDate(2026, 3, 20));
    updateToday(false);
    QStringList written;
    setStatusBarWriter([&](const QString &d, const QString &) { written << d; });

    DayWatcher watcher;
    QSignalSpy changed(&watcher, &DayWatcher::dayChanged);
    watcher.checkNow();
    QCOMPARE(changed.count(), 0);

    // Past midnight into Nowruz, found by the periodic check.
    watcher.setCheckInterval(20ms);
    setClockTodayOverride(QDate(2026, 3, 21));
    QVERIFY(changed.wait(2000));
    // By the time the wait returns there has been exactly one emission, even though the timer has
    // ticked more than once.
    QCOMPARE(changed.count(), 1);
    // On a day change the watcher updates Session and writes the status bar once, with the padded
    // date.
    QCOMPARE(Session::today, QStringLiteral("1405/01/01"));
    QCOMPARE(Session::todayText, QStringLiteral(" شنبه یک فروردين ماه سال هزار و چهارصد و پنج"));
    QCOMPARE(written, QStringList({QStringLiteral("1405/01/01")}));
    // day() holds the Gregorian date, not the solar Hijri text.
    QCOMPARE(watcher.day(), QDate(2026, 3, 21));
}

QTEST_GUILESS_MAIN(TestPersianDate)
#include "tst_persiandate.moc"
