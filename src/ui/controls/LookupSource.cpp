#include "LookupSource.h"

#include "SqlContext.h"

bool LookupSource::isValid() const
{
    for (const QString *name : {&table, &keyColumn, &titleColumn})
        if (!isPlainIdentifier(*name))
            return false;
    return extraCondition.count(QLatin1Char('?')) == extraValues.size();
}
