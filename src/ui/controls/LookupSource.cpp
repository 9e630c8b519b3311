/*
 * Checks that every name a LookupSource puts into SQL text is a plain identifier.
 */
#include "LookupSource.h"

#include "SqlContext.h"

bool LookupSource::isValid() const
{
    for (const QString *name : {&table, &keyColumn, &titleColumn})
        if (!isPlainIdentifier(*name))
            return false;
    for (const SqlCondition &c : conditions)
        if (!isPlainIdentifier(c.column))
            return false;
    return true;
}
