#include "NumberWords.h"

#include <QStringList>
#include <memory>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

namespace {

// Building the rule set parses ICU's Persian rules; do it once per process.
const icu::RuleBasedNumberFormat *spellOut()
{
    static const std::unique_ptr<icu::RuleBasedNumberFormat> format = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale("fa"), status);
        return U_FAILURE(status) ? nullptr : std::move(f);
    }();
    return format.get();
}

} // namespace

QString numberWords(qint64 value, qint32 mode)
{
    const icu::RuleBasedNumberFormat *format = spellOut();
    if (!format)
        return {};
    icu::UnicodeString out;
    format->format(static_cast<int64_t>(value), out);
    QString words = QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());

    // ICU says "یک هزار" where Persian speech and dates say "هزار". When the thousands
    // group is exactly one, "یک هزار" occurs once, and it is that group.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    if (mode != 1) {
        if ((magnitude / 1000) % 1000 == 1)
            words.replace(QStringLiteral("یک هزار"), QStringLiteral("هزار"));
        // A thousand billion is said the same way.
        else if ((magnitude / 1000000000000) % 1000 == 1)
            words.replace(QStringLiteral("یک هزار میلیارد"), QStringLiteral("هزار میلیارد"));
        return words;
    }
    // On a cheque a hundred is "یکصد": nothing can be written in front of it.
    QStringList parts = words.split(QLatin1Char(' '));
    for (QString &part : parts)
        if (part == QStringLiteral("صد"))
            part = QStringLiteral("یکصد");
    return parts.join(QLatin1Char(' '));
}
