#pragma once
// Statements generated from the neutral schema for one engine.

#include "SchemaDefinition.h"
#include "Session.h"

#include <QStringList>

QStringList createTableStatements(const TableDef &table, Engine engine);
// The columns of the index IX_<table>_<column> of a column in TableDef::indexed.
QString indexColumns(const TableDef &table, const QString &column, Engine engine);
// An index made apart from its table: its name and the statement that makes it.
struct NamedIndex
{
    QString name;
    QString sql;
};
// The indexes in Persian order of the texts lists are ordered by (TableDef::persianOrdered),
// each led by the archive state. PostgreSQL's need the collation PERSIAN first.
QList<NamedIndex> persianOrderIndexes(Engine engine);
// The registry numbers (TableDef::registryNumber) that are whole numbers, by their value, so
// that the next number is proposed from the index's last entry.
QList<NamedIndex> registryNumberIndexes(Engine engine);
// The value of a registry number `column` and the condition that it is a whole number (Persian
// and Arabic-Indic digits included on PostgreSQL), as those indexes hold them: a statement
// must use these very texts for the engine to find the index.
QString registryNumberValue(const QString &column, Engine engine);
QString registryNumberIsWhole(const QString &column, Engine engine);
QString viewVaredeSql();
QString viewSadereSql();
// Functions that exist as SQL on PostgreSQL (SQLite registers them on the handle).
QStringList psqlFunctionStatements();
QString psqlFunctionNewCode();
QString psqlFunctionGetBgn();
QString psqlFunctionGetMah();
// Fold_Fa: the program's search folding (foldForSearch) as an immutable SQL function.
QString psqlFunctionFold();
QString psqlFunctionFoldBody();
// The collation PERSIAN: Persian order, numbers inside texts counted as numbers.
QString psqlPersianCollation();
