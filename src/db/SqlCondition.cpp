/*
 * Builds WHERE text from a list of column, comparison and value conditions: each column passes
 * through the context's quoteName and gets one placeholder, and the values are gathered in
 * placeholder order. A single condition under Any is written without brackets, since the AND
 * branch joins one part to itself.
 */
#include "SqlCondition.h"

#include <QStringList>

namespace {

QString operatorText(SqlCondition::Op op)
{
    switch (op) {
    case SqlCondition::Equal:
        return QStringLiteral(" = ?");
    case SqlCondition::NotEqual:
        return QStringLiteral(" <> ?");
    case SqlCondition::Less:
        return QStringLiteral(" < ?");
    case SqlCondition::LessOrEqual:
        return QStringLiteral(" <= ?");
    case SqlCondition::Greater:
        return QStringLiteral(" > ?");
    case SqlCondition::GreaterOrEqual:
        return QStringLiteral(" >= ?");
    }
    // Reached only when op holds a value outside the enumeration; it is then treated as equality.
    return QStringLiteral(" = ?");
}

} // namespace

bool conditionText(const SqlContext &ctx, const SqlConditions &conditions, SqlJoin join, QString *text,
                   QVariantList *values, QString *badColumn)
{
    QStringList parts;
    QVariantList bound;
    for (const SqlCondition &c : conditions) {
        const QString column = ctx.quoteName(c.column);
        if (column.isEmpty()) {
            if (badColumn)
                *badColumn = c.column;
            return false;
        }
        parts << column + operatorText(c.op);
        bound << c.value;
    }
    // Joined by OR, the group is bracketed so that it stays one condition beside others.
    *text = join == SqlJoin::All || parts.size() < 2
                ? parts.join(QStringLiteral(" AND "))
                : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // Appending only here, after every column passed, is what keeps a failed call from leaving a
    // partial value list behind.
    values->append(bound);
    return true;
}
