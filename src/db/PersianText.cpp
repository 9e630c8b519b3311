/*
 * Holds the text rules shared with the database: state and month names, digit conversion, search
 * folding, sorting and address text. foldTable builds the folding once as matching from/to strings
 * plus a dropped set. foldForSearch turns that table into a full lookup table on first use, and
 * foldedLikePattern escapes the folded text for LIKE. Sorting comes two ways: a QCollator for
 * comparisons in the program, and ICU sort keys, from a collator opened once, for comparing bytes.
 */
#include "PersianText.h"

#include <QLocale>
#include <QStringList>
#include <unicode/ucol.h>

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
        QStringLiteral("فروردين"), QStringLiteral("ارديبهشت"), QStringLiteral("خرداد"),
        QStringLiteral("تير"),     QStringLiteral("مرداد"),    QStringLiteral("شهريور"),
        QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
        QStringLiteral("دي"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند")};
    return names;
}

QString monthAndYear(const QString &date)
{
    bool ok = false;
    // Characters 5 and 6 hold the month and the first four hold the year, so "1402/07/15" gives 7
    // and returns "مهر1402", with no space between name and year.
    const int month = date.mid(5, 2).toInt(&ok);
    if (!ok || month < 1 || month > 12)
        return {};
    return persianMonthNames().at(month - 1) + date.left(4);
}

QString latinDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Both digit blocks map in order onto '0' to '9'; for example 0x06F5 becomes '5'.
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return out;
}

const FoldTable &foldTable()
{
    static const FoldTable table = [] {
        FoldTable t;
        // from and to grow together, so the character at position i of from becomes the one at
        // position i of to.
        auto map = [&t](char16_t from, char16_t to) {
            t.from += QChar(from);
            t.to += QChar(to);
        };
        map(0x064A, 0x06CC); // Arabic yeh
        map(0x0649, 0x06CC); // alef maksura
        map(0x0626, 0x06CC); // yeh with hamza
        map(0x0643, 0x06A9); // Arabic kaf
        map(0x0623, 0x0627); // alef with hamza above
        map(0x0625, 0x0627); // alef with hamza below
        map(0x0671, 0x0627); // alef wasla
        map(0x0624, 0x0648); // waw with hamza
        map(0x0629, 0x0647); // teh marbuta
        map(0x06C0, 0x0647); // heh with yeh above
        map(0x06C2, 0x0647); // heh goal with hamza above
        for (char16_t d = 0; d < 10; ++d) {
            map(char16_t(0x0660 + d), char16_t(u'0' + d));
            map(char16_t(0x06F0 + d), char16_t(u'0' + d));
        }
        // Only the ASCII capitals A to Z are lowered; other scripts' capitals pass through
        // unchanged.
        for (char16_t l = u'A'; l <= u'Z'; ++l)
            map(l, char16_t(l - u'A' + u'a'));
        // Joiners, spaces, kashida, vowel marks (tanwin to sukun), hamza above and below,
        // superscript alef, and the lone hamza.
        for (char16_t u :
             {char16_t(0x200C), char16_t(0x200D), char16_t(0x200F), char16_t(u' '), char16_t(0x00A0),
              char16_t(0x0640), char16_t(0x0654), char16_t(0x0655), char16_t(0x0670), char16_t(0x0621)})
            t.dropped += QChar(u);
        for (char16_t u = 0x064B; u <= 0x0652; ++u)
            t.dropped += QChar(u);
        return t;
    }();
    return table;
}

QString foldForSearch(const QString &text)
{
    // The table as one entry per UTF-16 unit (0: dropped), since lists fold every title.
    static const QList<char16_t> map = [] {
        const FoldTable &t = foldTable();
        // One entry for every UTF-16 unit, starting as itself, so surrogates and unlisted
        // characters pass through unchanged.
        QList<char16_t> m(0x10000);
        for (int u = 0; u < 0x10000; ++u)
            m[u] = char16_t(u);
        for (qsizetype i = 0; i < t.from.size(); ++i)
            m[t.from.at(i).unicode()] = t.to.at(i).unicode();
        for (const QChar c : t.dropped)
            m[c.unicode()] = 0;
        // 0 means dropped, so a real NUL would look dropped too; the check on c.unicode() == 0
        // below keeps it.
        m[0] = 0;
        return m;
    }();
    // Folding only keeps or drops units, never adds any, so the input's length is enough and the
    // unused tail is cut off afterwards.
    QString out(text.size(), Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t f = map.at(c.unicode());
        if (f != 0 || c.unicode() == 0)
            o[n++] = QChar(f);
    }
    out.truncate(n);
    return out;
}

QString foldedLikePattern(const QString &text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : foldForSearch(text)) {
        // With ESCAPE '\' the backslash must be escaped as well; for example "50%" becomes
        // "%50\%%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

QCollator persianCollator()
{
    QCollator c(QLocale(QLocale::Persian, QLocale::Iran));
    // "2 نامه" before "10 نامه": numbers inside titles count as numbers.
    c.setNumericMode(true);
    return c;
}

QByteArray persianSortKey(const QString &text)
{
    // ICU's Persian rules with numbers counted as numbers, as persianCollator() asks of ICU.
    static UCollator *const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // If opening fails, the static stays null and every later call returns an empty key.
        UCollator *c = ucol_open("fa_IR", &status);
        if (U_SUCCESS(status))
            ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        if (U_FAILURE(status) && c) {
            ucol_close(c);
            c = nullptr;
        }
        return c;
    }();
    if (!collator)
        return {};
    const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
    const int length = int(text.size());
    // The buffer starts as a guess of four bytes per unit plus 16. When ICU reports a longer
    // length, the buffer is resized to that length and the key is asked for again.
    QByteArray out(length * 4 + 16, Qt::Uninitialized);
    int needed =
        ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t *>(out.data()), int(out.size()));
    if (needed > out.size()) {
        out.resize(needed);
        needed = ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t *>(out.data()),
                                 int(out.size()));
    }
    out.truncate(needed);
    return out;
}

QString addressText(const QString &street, const QString &address, const QString &number)
{
    // Blank parts are left out and each kept part is trimmed; street "X", no address and number
    // "12" give "X پلاك 12".
    QStringList parts;
    if (!street.trimmed().isEmpty())
        parts << street.trimmed();
    if (!address.trimmed().isEmpty())
        parts << address.trimmed();
    if (!number.trimmed().isEmpty())
        parts << QStringLiteral("پلاك ") + number.trimmed();
    return parts.join(QLatin1Char(' '));
}
