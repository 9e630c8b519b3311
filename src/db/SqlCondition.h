#pragma once
// One condition of a WHERE clause as data rather than text: a column, a comparison and a
// value. The column must be a plain identifier (it is quoted by the connection's driver);
// the value is always bound.

#include "SqlContext.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct SqlCondition
{
    enum Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    QString column;
    Op op = Equal;
    QVariant value;

    friend bool operator==(const SqlCondition &, const SqlCondition &) = default;
};

using SqlConditions = QList<SqlCondition>;

// Whether every condition must hold, or any one.
enum class SqlJoin { All, Any };

// The conditions as text for `ctx` ("id_am" = ? AND "bgn" > ?), their values appended to
// `values` in the same order; empty for no conditions. False, with nothing appended, when a
// column is not a plain identifier (`badColumn` names it).
bool conditionText(const SqlContext &ctx, const SqlConditions &conditions, SqlJoin join, QString *text,
                   QVariantList *values, QString *badColumn = nullptr);
