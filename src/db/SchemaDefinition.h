#pragma once
// The tables of the database, in one neutral description from which each engine's
// statements are generated, so that both engines keep the same columns in the same order.

#include <QList>
#include <QString>

enum class ColType {
    Int,      // whole number
    Small,    // small whole number (tinyint / smallint)
    Text,     // varchar(length)
    LongText, // unbounded text
    Blob,     // image bytes
    Stamp,    // date and time, filled by the database when the row is added
    Identity, // row key assigned by the database
    SmallIdentity,
    Uuid, // unique identifier, filled by the database
};

struct ColumnDef
{
    QString name;
    ColType type;
    int length = 0;
    bool notNull = false;
    QString defaultValue; // a literal the same on both engines ("1", "0", "''")
    QString references;   // "Table(Column)" for a foreign key
    bool cascade = false; // rows go with the row they belong to
    bool persian = false; // text that lists sort in Persian order (ORDER BY ... COLLATE PERSIAN)
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey; // empty: none, or the identity column
    QStringList unique;     // single-column unique constraints
    QStringList indexed;    // further columns looked up by value (each its own index)
    // Texts a list of one archive state (BGN) may be ordered by in Persian order: each gets an
    // index in that order (persianOrderIndexes), so any screen of such a list is found
    // without sorting the table.
    QStringList persianOrdered;
    // The text column of registry numbers whose greatest whole number proposes the next one.
    QString registryNumber;
};

const QList<TableDef> &schemaTables();
const TableDef *findTable(const QString &name);

// Schema date and program version that a new database is stamped with.
inline const QString SchemaDateFirst = QStringLiteral("1387/01/01");
inline const QString SchemaDateSecond = QStringLiteral("1388/04/05");
inline const QString SchemaDateCurrent = QStringLiteral("1391/01/22");
QString programVersionText();
