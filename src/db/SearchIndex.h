#pragma once
// Substring search over the long tables goes through an index over the folded text
// (foldForSearch / Fold_Fa), so "contains" over a million letters reads only the rows that
// can match:
// - SQLite: one FTS5 table with the trigram tokenizer per table, FTS_<table>, whose rowid is
//   the table's key and whose columns hold the folded texts of the searched columns; triggers
//   keep it current on every insert, update and delete, whoever writes.
// - PostgreSQL: a pg_trgm GIN index over Fold_Fa(column) per searched column. The extension
//   is created when the login may; otherwise searches scan, and the log says so once.
// A term shorter than a trigram cannot be served by either: such searches scan.

#include "SqlContext.h"

#include <QString>
#include <QStringList>

struct SearchIndexDef
{
    QString table;     // D_Varede
    QString keyColumn; // Code_Vr: the FTS5 rowid
    QStringList columns;
};

// The searched text columns of the letters and the correspondents.
const QList<SearchIndexDef> &searchIndexes();
// The definition of `table`, nullptr when it has no search index.
const SearchIndexDef *searchIndexOf(const QString &table);
// Whether `column` of `table` is served by the index.
bool isIndexedColumn(const QString &table, const QString &column);

// The shortest folded term the index serves.
constexpr int SearchIndexMinimumTerm = 3;

// SQLite: the FTS5 table of `table` (FTS_D_Varede).
QString searchTableName(const QString &table);
// PostgreSQL: the index of one column (IX_Trgm_D_Varede_Matn).
QString trigramIndexName(const QString &table, const QString &column);

// Builds what is missing (and rebuilds what an older folding filled): run after the schema
// is laid and at every start. False when a step failed (reported); a PostgreSQL login that
// may not create pg_trgm is no failure: the searches scan and the log says so.
bool ensureSearchIndexes(const SqlContext &ctx);

// Whether the searches of this connection are served by an index (SQLite: always once
// ensureSearchIndexes ran; PostgreSQL: when pg_trgm is installed in the database).
bool searchIndexAvailable(const SqlContext &ctx);

// The FTS5 query that finds `foldedTerm` as a substring of `column`: the term as one quoted
// phrase (its own double quotes doubled), so no character of it is query syntax.
QString ftsPhraseQuery(const QString &column, const QString &foldedTerm);

// A fingerprint of the folding, so that an index filled by another folding is filled again.
quint32 foldingFingerprint();
