#include "LookupSource.h"

#include <QRegularExpression>

bool LookupSource::isValid() const
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString *name : {&Name_Fild, &Name_ID, &Name_Name})
        if (!identifier.match(*name).hasMatch())
            return false;
    return SQL_Plus.count(QLatin1Char('?')) == SQL_Plus_Values.size();
}
