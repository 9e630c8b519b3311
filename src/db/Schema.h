#pragma once
// Laying the schema into a new database, and bringing an older one up to date.

#include "SqlContext.h"

#include <QString>

// Everything a new database holds: tables, views, functions, the settings row -10 and
// the Version row at the current schema date. One transaction: all or nothing.
bool installSchema(const SqlContext &ctx, QString *error);

// Version texts compared part by part as numbers: <0, 0 or >0.
int compareVersions(const QString &a, const QString &b);

// Runs at start-up after the login. Returns false when the user declined to work with a
// database that a newer program has upgraded (the process then ends).
bool upgradeSchema(const SqlContext &ctx = SqlContext::main());
