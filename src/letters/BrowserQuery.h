#pragma once
// What the record browser lists and how it searches, without widgets: the four kinds (1
// incoming letters, 2 outgoing letters, 3 correspondents, 4 letter templates), their list
// statements, and the two-condition search turned into SQL.
//
// The search is data, never text from the user: a field number picks a fixed column, the
// connector one of the fixed operators, and what was typed travels as a bound value, so a
// quote, "%", "_" or "[" is searched for as the character it is. Texts are compared folded
// (foldForSearch), through the search index where the term is long enough (SearchIndex.h).

#include "SqlContext.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

enum class BrowserConnector { None = 0, And, Or, AndNot, OrNot };

// One searchable column of a kind, in the order of its field list.
struct BrowserField
{
    enum Type {
        Code,   // the key: the typed text's leading number
        Text,   // a text column of the listed table
        Number, // a number column of the listed table, compared as its digits
        Lookup, // the title of a lookup row the listed table refers to
    };
    Type type = Text;
    QString column;      // the listed table's column (Lookup: its reference)
    QString lookupTable; // Lookup: the table holding the title
    QString titleColumn; // Lookup: the title column
};

struct BrowserKindInfo
{
    int kind = 0;
    QString table;              // D_Varede
    QString keyColumn;          // Code_Vr
    QString caption;            // the window's caption
    QString recordForm;         // the form that edits one record (frm_D_Varede)
    QStringList headers;        // the grid's column titles, key column and row number included
    QList<BrowserField> fields; // field number -> column
};

// Kinds 1 to 4; nullptr for any other number.
const BrowserKindInfo *browserKind(int kind);

// The fields' titles in field-number order, as the two field lists show them.
QStringList browserFieldTitles(int kind);

// One condition row as typed.
struct BrowserCondition
{
    int field = -1; // -1 or out of range: the row adds nothing
    QString text;
};

struct BrowserSearch
{
    BrowserCondition first;
    BrowserConnector connector = BrowserConnector::None;
    BrowserCondition second;
};

// A piece of SQL with its values for the "?" placeholders, in order.
struct SqlPiece
{
    QString sql;
    QVariantList values;
};

// The search as a condition for the list's WHERE clause (empty when it holds nothing: an
// empty first text, or no usable field). The two rows are joined by the connector inside
// their own parentheses, so that the archive filter holds for both.
SqlPiece browserCondition(const SqlContext &ctx, int kind, const BrowserSearch &search);

// The order of a list: by the grid column `column` (0, the key column or the row number: by
// key), ascending or not. Texts go in Persian order, numbers inside them counted as numbers;
// rows alike stay in key order.
struct BrowserOrder
{
    int column = 0;
    bool descending = false;
};

// The list statement of `kind`: the archived rows (BGN other than 1) when `archived`,
// otherwise the active ones, narrowed by `condition`, in `order`.
SqlPiece browserListQuery(const SqlContext &ctx, int kind, bool archived, const SqlPiece &condition = {},
                          const BrowserOrder &order = {});
// Counts the rows of that list, with the same bound values, without its joins.
SqlPiece browserCountQuery(int kind, bool archived, const SqlPiece &condition = {});

// The leading number of a typed text, any kind of digits (12a -> 12); 0 without one.
qint64 leadingNumber(const QString &text);
