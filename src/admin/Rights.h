#pragma once
// Users' rights: the catalogue of forms and commands, the current user, and the checks
// every window asks before it opens or changes data. No widgets: refusals go through the
// message window hook of the data layer.

#include "Session.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

// One slot of the catalogue; slots without a name are empty.
struct CatalogueEntry
{
    QString name;
    QString title;
    int code = 0;
};

// The six yes/no flags of JLW, in their stored order.
enum class UserFlag { Delete = 0, Archive, Edit, Add, Shortcuts, Report };
using UserFlags = std::array<bool, 6>;

// The current user beyond the identifier, code and name (Session.h).
namespace CurrentUser {
inline qint32 level = 0;
inline QStringList formRights; // 3-character groups of EN_US
inline UserFlags flags{};
inline bool loggedIn = false;
} // namespace CurrentUser

// Forgets the current user (identifier 2, code 0, no rights).
void resetCurrentUser();

// Fills the 256 slots (idempotent).
void loadCatalogue();
const CatalogueEntry &catalogueSlot(int code);
// Every non-empty slot in code order.
QList<CatalogueEntry> catalogueEntries();

// EN_US: codes as "00#" in ascending order, spaces to exactly 100 characters (cut there).
QString encodeFormRights(QList<int> codes);
// 3-character groups from the first character on (at least one, possibly blank).
QStringList splitFormRights(const QString &enUs);
// The numeric codes of the groups, blanks skipped.
QList<int> formRightCodes(const QString &enUs);
// JLW: six digits then spaces to 10 characters.
QString encodeFlags(const UserFlags &flags);
// A flag is set when its character has a numeric value other than 0.
UserFlags decodeFlags(const QString &jlw);

// Loads the user whose Code_U equals `code`; false (nothing changed) when there is none.
// On success writes the login usage row and notice 3.
bool loadUser(qint64 code);

// Whether the current user may open the form or command `name` (silent).
bool userMayOpen(const QString &name);
// The same check by a form while it loads, with its objectName; when refused the form
// is closed as soon as its loading has finished.
bool userMayOpenForm(QObject *form);
// Record browser kinds 1 incoming, 2 outgoing, 3 correspondents, 4 templates.
bool userMayBrowse(int kind);
// The editing rights behind the browsers (zn_D_Varede, ...), needed to open them from
// the menus for editing.
bool userMayEditInBrowser(int kind);

// Data operations: the flag; when it is not set the refusal message is shown first.
bool canDelete();
bool canArchive();
bool canEdit();
bool canAdd();
bool canReport();
// Shortcut management: no message; also true in full-rights mode.
bool canManageShortcuts();

QString catalogueTitle(const QString &name); // title of a name, empty when absent
QString catalogueName(const QString &title); // name of a title, empty when absent
int catalogueCode(const QString &name);      // 0 when absent

// One sysUse row: kind 1 login, 2 exit; only for a real user (identifier above 0).
void logUsage(int kind);

// Argon2id password hashes (libsodium's string form).
QString passwordHash(const QString &password);
bool passwordMatches(const QString &hash, const QString &password);
// Tests use the smallest limits so that a hash takes milliseconds.
void setPasswordHashForTests(bool fast);
