#pragma once
// Which lookup table a field or picker reads. The names are the form's own fixed texts and
// must be plain identifiers; the extra condition carries its values as placeholders.

#include <QString>
#include <QVariantList>

struct LookupSource
{
    QString Name_Fild; // the table
    QString Name_ID;   // its key column
    QString Name_Name; // its title column
    // Appended to every statement: empty, or a clause that begins with a space and a
    // connective (" AND ID_AM = ?"), one "?" per value in SQL_Plus_Values.
    QString SQL_Plus;
    QVariantList SQL_Plus_Values;

    // The three names are identifiers and the clause has as many placeholders as values.
    bool isValid() const;
};
