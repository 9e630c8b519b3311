#pragma once
// Which lookup table a field or picker reads. The names are the form's own fixed texts and
// must be plain identifiers; the extra condition carries its values as placeholders.

#include <QString>
#include <QVariantList>

struct LookupSource
{
    QString table;       // the table
    QString keyColumn;   // its key column
    QString titleColumn; // its title column
    // Appended to every statement: empty, or a clause that begins with a space and a
    // connective (" AND ID_AM = ?"), one "?" per value in extraValues.
    QString extraCondition;
    QVariantList extraValues;

    // The three names are identifiers and the clause has as many placeholders as values.
    bool isValid() const;
};
