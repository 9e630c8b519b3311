#include "PersianText.h"

#include <QLocale>
#include <QStringList>

QString bgnTitle(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("فعال");
    case 2:
        return QStringLiteral("بايگاني");
    default:
        return {};
    }
}

const QStringList &persianMonthNames()
{
    static const QStringList names = {
        QStringLiteral("فروردين"), QStringLiteral("ارديبهشت"), QStringLiteral("خرداد"), QStringLiteral("تير"),
        QStringLiteral("مرداد"),   QStringLiteral("شهريور"),   QStringLiteral("مهر"),   QStringLiteral("آبان"),
        QStringLiteral("آذر"),     QStringLiteral("دي"),       QStringLiteral("بهمن"),  QStringLiteral("اسفند")};
    return names;
}

QString monthAndYear(const QString &date)
{
    bool ok = false;
    const int month = date.mid(5, 2).toInt(&ok);
    if (!ok || month < 1 || month > 12)
        return {};
    return persianMonthNames().at(month - 1) + date.left(4);
}

QString foldForSearch(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == 0x064A || u == 0x0649) // Arabic yeh, alef maksura
            c = QChar(0x06CC);
        else if (u == 0x0643) // Arabic kaf
            c = QChar(0x06A9);
        else if (u >= 0x0660 && u <= 0x0669) // Arabic-Indic digits
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9) // Persian digits
            c = QChar(u'0' + (u - 0x06F0));
    }
    return out;
}

QCollator persianCollator()
{
    QCollator c(QLocale(QLocale::Persian, QLocale::Iran));
    c.setNumericMode(false);
    return c;
}

QString addressText(const QString &street, const QString &address, const QString &number)
{
    QStringList parts;
    if (!street.trimmed().isEmpty())
        parts << street.trimmed();
    if (!address.trimmed().isEmpty())
        parts << address.trimmed();
    if (!number.trimmed().isEmpty())
        parts << QStringLiteral("پلاك ") + number.trimmed();
    return parts.join(QLatin1Char(' '));
}
