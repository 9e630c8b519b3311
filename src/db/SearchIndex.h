#pragma once
// Substring search over the long tables goes through an index over the folded text
// (foldForSearch / Fold_Fa), so "contains" over a million letters reads only the rows that
// can match:
// - SQLite: one FTS5 table with the trigram tokenizer per table, FTS_<table>, whose rowid is
//   the table's key and whose columns hold the folded texts of the searched columns; triggers
//   keep it current on every insert, update and delete, whoever writes.
// - PostgreSQL: a side table FTS_<table> of the same rows, key and folded texts, kept by a
//   trigger (FTS_<table>_Sync), with a pg_trgm GIN index per column. Nothing is folded while
//   a search reads, so the planner may also walk the list in key order and stop after one
//   screen when a word is common. pg_trgm is created when the login may; otherwise searches
//   scan the folded texts, and the log says so.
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

// The FTS5 table (SQLite) or the folded side table (PostgreSQL) of `table` (FTS_D_Varede).
QString searchTableName(const QString &table);
// PostgreSQL: the trigram index of one column of the side table (IX_Trgm_D_Varede_Matn).
QString trigramIndexName(const QString &table, const QString &column);

// Builds what is missing (and rebuilds what an older folding filled): run after the schema
// is laid and at every start. False when a step failed (reported); a PostgreSQL login that
// may not create pg_trgm is no failure: the searches scan and the log says so.
bool ensureSearchIndexes(const SqlContext &ctx);

// Whether the searches of this connection are served by an index (SQLite: always once
// ensureSearchIndexes ran; PostgreSQL: when pg_trgm is installed in the database).
bool searchIndexAvailable(const SqlContext &ctx);

// PostgreSQL: whether the folded side table of `table` is there to be searched (with or
// without its trigram indexes). Always false on SQLite, whose FTS5 table is searched by MATCH.
bool foldedTextsStored(const SqlContext &ctx, const QString &table);

// The FTS5 query that finds `foldedTerm` as a substring of `column`: the term as one quoted
// phrase (its own double quotes doubled), so no character of it is query syntax.
QString ftsPhraseQuery(const QString &column, const QString &foldedTerm);

// PostgreSQL: the planner's estimate of the rows `select` ("?" placeholders, `values` bound)
// returns; -1 when it cannot be had (another engine, a transaction open on the connection).
double estimatedRows(const SqlContext &ctx, const QString &select, const QVariantList &values);

// A fingerprint of the folding, so that an index filled by another folding is filled again.
quint32 foldingFingerprint();
