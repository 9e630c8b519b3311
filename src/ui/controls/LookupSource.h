#pragma once
// Which lookup table a field or picker reads. The names are the form's own fixed texts and
// must be plain identifiers; the extra conditions carry their values to be bound.

#include "SqlCondition.h"

#include <QString>

struct LookupSource
{
    QString table;       // the table
    QString keyColumn;   // its key column
    QString titleColumn; // its title column
    // Every statement also requires all of these (the streets of one region: ID_AM = 3).
    SqlConditions conditions;

    // The three names and the conditions' columns are plain identifiers.
    bool isValid() const;
};
