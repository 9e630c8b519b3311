#pragma once
// Which letters a report or a chart covers: the rows of the two filter forms as data, and the
// conditions they become. Every value travels bound; only the text-message view, which an
// outside program reads and which cannot take parameters, gets them as checked literals.

#include "SqlContext.h"

#include <QList>
#include <QString>
#include <QVariantList>

enum class FilterRowKind {
    Code,   // a letter or correspondent code (a record lookup field)
    Lookup, // a code from a Ds_ table (a table lookup field)
    Date,   // yyyy/mm/dd
    Text,   // compared as text, folded the way searches fold it
    Number, // digits only
};

struct FilterRow
{
    QString caption;       // empty: taken from the settings row (settingColumn)
    QString settingColumn; // D_Setting column that names this row
    FilterRowKind kind = FilterRowKind::Lookup;
    QString column;      // qualified: D_Varede.Code_Vr, Ds_Sazman.ID_D_ZNoe
    QString lookupTable; // the field's table (Code and Lookup rows)
    QString lookupKey;
    QString lookupTitle;
    int browserKind = 0; // Code rows: the record browser that lists them
    int maxLength = 0;   // Text and Number rows
};

// What a form's row holds when the report is asked for.
struct FilterRowInput
{
    bool ticked = false;
    QString from;
    QString to;
};

struct SortChoice
{
    QString caption;
    QString field;      // the report's field name
    QString expression; // ORDER BY expression
};

struct LetterKindInfo
{
    int kind = 1;
    QString formName;   // frm_D_G_Varede
    QString title;      // the window's title and the report's
    QString table;      // D_Varede
    QString keyColumn;  // Code_Vr
    QString reportName; // the layout's base name
    QList<FilterRow> rows;
    QList<SortChoice> sorts;
    QStringList lookupWords; // Ds_<word> joined for their names, in the row's order
};

const LetterKindInfo &letterKindInfo(int kind);

// One ticked row, checked: its column, kind and bounds as they go to SQL.
struct FilterCondition
{
    QString column;
    FilterRowKind kind;
    QVariant from;
    QVariant to;
};

struct LetterFilter
{
    int kind = 1;
    QList<FilterCondition> conditions;
    int archive = 0; // 0 all, 1 active, 2 archived

    // " AND ..." for every condition, columns from the fixed rows, "?" for each value in
    // `values` (appended in order). Text rows compare folded texts.
    QString whereText(QVariantList *values) const;
};

// The rows as the form holds them into a filter. False with a Persian sentence in `error`
// (naming the row) for a date that is no date, a "from" after its "to", a number that is no
// number; `errorRow` says which row, for the focus.
bool buildLetterFilter(int kind, const QList<FilterRowInput> &inputs, int archive, LetterFilter *filter,
                       QString *error, int *errorRow = nullptr);

// FROM ... with the lookups joined for their names (those whose Ds_X. the text `uses` names;
// all of them when it is null), the letter table under its own name.
QString letterSourceSql(int kind, const QString &uses = QString());

// The SMS view's WHERE additions: the same conditions with their values written as literals
// by the driver of `ctx`: numbers as numbers, dates only when they are yyyy/mm/dd, texts
// quoted by the driver. False (with `error`) when a value does not pass its check.
bool literalWhereText(const SqlContext &ctx, const LetterFilter &filter, QString *text, QString *error);

// Drops and creates V_tmp_SMS_<workstation> (numbers only in the name) over the subscribers
// with the filter's conditions as literals. Failures are reported; false then.
bool createSmsView(const SqlContext &ctx, const LetterFilter &filter, int workstation);
