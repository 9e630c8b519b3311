#include "LookupSource.h"

#include <QRegularExpression>

bool LookupSource::isValid() const
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString *name : {&table, &keyColumn, &titleColumn})
        if (!identifier.match(*name).hasMatch())
            return false;
    return extraCondition.count(QLatin1Char('?')) == extraValues.size();
}
