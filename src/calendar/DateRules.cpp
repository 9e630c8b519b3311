/*
 * Normalises date-box text. latinDigit maps Persian and Arabic-Indic digits, and leadingNumber
 * reads digits through it for the box-completion rules; solarMonthLength asks Qt's Jalali
 * calendar.
 */
#include "DateRules.h"

#include <QCalendar>

QChar latinDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    return c;
}

int leadingNumber(QStringView text)
{
    int value = 0;
    for (const QChar c : text) {
        const QChar d = latinDigit(c);
        if (d < QLatin1Char('0') || d > QLatin1Char('9'))
            break;
        // Stops once nine digits are read, so the value stays below 10^9 and int cannot overflow.
        if (value > 99999999)
            break;
        value = value * 10 + (d.unicode() - u'0');
    }
    return value;
}

QString completeYear(const QString &typed, int currentYear)
{
    int year = currentYear;
    if (typed.size() == 3) {
        year = 1000 + leadingNumber(typed);
    } else if (!typed.isEmpty() && typed.size() < 3) {
        int modulus = 1;
        for (qsizetype i = 0; i < typed.size(); ++i)
            modulus *= 10;
        const int latest = currentYear + 1;
        // Steps back from the year after the current one to the nearest year ending in the typed
        // digits; adding modulus keeps the remainder non-negative. With 1403 and "5": (1404 - 5) %
        // 10 = 9, giving 1395.
        year = latest - ((latest - leadingNumber(typed)) % modulus + modulus) % modulus;
    } else if (!typed.isEmpty()) {
        year = leadingNumber(typed);
    }
    if (year < MinDateYear)
        year = currentYear;
    return QString::number(year).rightJustified(4, QLatin1Char('0'));
}

QString completeMonthDay(const QString &typed)
{
    QString text = typed;
    // One character gets a leading zero ("7" gives "07"); an empty box becomes "0" and then "01".
    if (text.size() < 2) {
        text.prepend(QLatin1Char('0'));
        if (text.size() < 2)
            text.append(QLatin1Char('1'));
    }
    if (leadingNumber(text) == 0)
        text = QStringLiteral("01");
    return text;
}

int solarMonthLength(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    static const QCalendar calendar(QCalendar::System::Jalali);
    return calendar.daysInMonth(month, year);
}
