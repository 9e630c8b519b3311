/*
 * Holds the rights model. A 256-slot catalogue maps each right code to a form or command object
 * name and its title; the current user lives in CurrentUser and Session. The checks compare a
 * form's catalogue code with the 3-character groups of the user's EN_US, or read the six JLW
 * flags. loadCatalogue has to run before any lookup: until then every slot is empty, every name
 * has code 0, and users without full rights are refused everything. loadUser fills CurrentUser
 * from PUser, and userMayOpen and the can* checks read that state. The file also provides the
 * libsodium password hashing.
 */
#include "Rights.h"

#include "DataAccess.h"
#include "Notice.h"
#include "Session.h"
#include "UiHooks.h"

#include <QPointer>
#include <QTimer>
#include <sodium.h>

namespace {

std::array<CatalogueEntry, 256> &catalogue()
{
    static std::array<CatalogueEntry, 256> s;
    return s;
}

bool fastHash = false;

const CatalogueEntry emptySlot;

// A right code in the list counts by its numeric value, so "001" and " 1 " both mean 1.
bool hasRight(int code)
{
    // Code 0, which is what an unknown name gets, and negative codes never match, even when the
    // list holds "000". Example: groups "001","012" and code 12: "012" trims and parses to 12, so
    // the result is true.
    if (code <= 0)
        return false;
    for (const QString &group : std::as_const(CurrentUser::formRights)) {
        bool ok = false;
        const int v = group.trimmed().toInt(&ok);
        if (ok && v == code)
            return true;
    }
    return false;
}

bool flagOrRefuse(UserFlag flag, const QString &refusal)
{
    if (CurrentUser::flags[size_t(flag)])
        return true;
    messageBox(refusal, 4, ProgramTitle);
    return false;
}

// Non-digit characters count as 0, so a letter or a space in JLW leaves its flag unset.
int numericValue(QChar c)
{
    return c.isDigit() ? c.digitValue() : 0;
}

} // namespace

void resetCurrentUser()
{
    CurrentUser::id = 2;
    CurrentUser::code = 0;
    CurrentUser::name.clear();
    CurrentUser::level = 0;
    CurrentUser::formRights.clear();
    CurrentUser::flags = {};
    CurrentUser::loggedIn = false;
}

void loadCatalogue()
{
    struct Item
    {
        int code;
        const char *name;
        const char *title;
    };
    static const Item items[] = {
        {1, "frm_D_Varede", "نامه وارده جديد"},
        {2, "zn_D_Varede", "حذف و اصلاح نامه هاي وارده"},
        {11, "frm_D_Sadere", "نامه صادره جديد"},
        {12, "zn_D_Sadere", "حذف و اصلاح نامه هاي صادره"},
        {50, "zn_D_Sazman", "حذف و اصلاح گيرنده و فرستنده"},
        {51, "frm_D_Sazman", "تعريف گيرنده و فرستنده"},
        {60, "frm_D_Word", "تعريف قالب نامه"},
        {61, "zn_D_Word", "حذف و اصلاح قالب نامه"},
        {70, "frm_D_Sharh", "شرحهاي آماده"},
        {80, "frm_D_G_Varede", "گزارش نامه هاي وارده"},
        {81, "frm_D_G_Sadere", "گزارش نامه هاي صادره"},
        {99, "frm_D_Setting", "تنظيمات برنامه"},
        {100, "MD_Back_Data", "پشتيبانگيري از اطلاعات"},
        {101, "MD_Restore_Data", "بازيابي اطلاعات"},
        {102, "frmSQL", "SQL پردازشگر فرامين"},
        {103, "frmTUser", "تعريف كاربران"},
        {104, "frmSubsystem", "زير سيستمها"},
    };
    // Every slot is cleared before filling, so a second call leaves exactly the listed entries;
    // each listed code lies below 256 and indexes its own slot.
    auto &s = catalogue();
    for (auto &slot : s)
        slot = CatalogueEntry{};
    for (const Item &i : items)
        s[size_t(i.code)] = CatalogueEntry{QString::fromUtf8(i.name), QString::fromUtf8(i.title), i.code};
}

const CatalogueEntry &catalogueSlot(int code)
{
    // Out-of-range codes get the shared empty entry instead of indexing past the array.
    if (code < 0 || code > 255)
        return emptySlot;
    return catalogue()[size_t(code)];
}

QList<CatalogueEntry> catalogueEntries()
{
    QList<CatalogueEntry> out;
    for (const CatalogueEntry &e : catalogue())
        if (!e.title.isEmpty())
            out << e;
    return out;
}

QString encodeFormRights(QList<int> codes)
{
    // Example: {12, 1, 100} gives "001012100" followed by 91 spaces. The 100 characters hold 33
    // three-digit codes whole.
    std::sort(codes.begin(), codes.end());
    QString s;
    for (int c : std::as_const(codes))
        s += QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
    return s.left(100).leftJustified(100, QLatin1Char(' '));
}

QStringList splitFormRights(const QString &enUs)
{
    QStringList groups;
    // Only whole 3-character groups are taken: "001012 " yields "001" and "012" and drops the last
    // character, and a 100-character EN_US gives 33 groups with its final space ignored.
    for (qsizetype i = 0; i + 3 <= enUs.size(); i += 3)
        groups << enUs.mid(i, 3);
    // An empty or too-short EN_US still yields one blank group, so formRights is never an empty
    // list.
    if (groups.isEmpty())
        groups << QString();
    return groups;
}

QList<int> formRightCodes(const QString &enUs)
{
    QList<int> codes;
    for (const QString &g : splitFormRights(enUs)) {
        bool ok = false;
        // Blank groups fail toInt and are skipped rather than read as 0.
        const int v = g.trimmed().toInt(&ok);
        if (ok)
            codes << v;
    }
    return codes;
}

QString encodeFlags(const UserFlags &flags)
{
    QString s;
    for (bool f : flags)
        s += f ? QLatin1Char('1') : QLatin1Char('0');
    // Six '0'/'1' characters in UserFlag order, padded to 10 with spaces.
    return s.leftJustified(10, QLatin1Char(' '));
}

UserFlags decodeFlags(const QString &jlw)
{
    UserFlags f{};
    // Only the first six characters count; a shorter JLW leaves the remaining flags false.
    for (int i = 0; i < 6 && i < jlw.size(); ++i)
        f[size_t(i)] = numericValue(jlw.at(i)) != 0;
    return f;
}

bool loadUser(qint64 code)
{
    Recordset rs;
    if (!openRecordset(
            rs,
            QStringLiteral("Select ID_U, Code_U, Name_U, EN_US, JLW, Level_U From PUser Where Code_U = ?"),
            {code}) ||
        rs.eof())
        return false;
    // When several rows share the code, only the first row is used.
    rs.moveFirst();
    CurrentUser::loggedIn = true;
    CurrentUser::id = rs.field(0).toInt();
    CurrentUser::code = rs.field(1).toInt();
    CurrentUser::name = rs.field(2).toString();
    CurrentUser::formRights = splitFormRights(rs.field(3).toString());
    CurrentUser::flags = decodeFlags(rs.field(4).toString());
    CurrentUser::level = rs.field(5).toInt();
    // Written after the identifier is set, because logUsage skips identifiers of 0 or below.
    logUsage(1);
    sendNotice(3, CurrentUser::name);
    return true;
}

bool userMayOpen(const QString &name)
{
    if (Session::fullRights)
        return true;
    // Code 0 belongs to nobody: only the maintenance mode passes with it.
    if (CurrentUser::code <= 0)
        return false;
    // A name missing from the catalogue has code 0, which hasRight always refuses.
    return hasRight(catalogueCode(name));
}

bool userMayOpenForm(QObject *form)
{
    if (!form)
        return false;
    if (userMayOpen(form->objectName()))
        return true;
    // The close runs from a zero-delay timer, so the form's loading code finishes first. The
    // QPointer becomes null if the form is deleted meanwhile, and without a closeForm hook nothing
    // is closed.
    QPointer<QObject> f(form);
    QTimer::singleShot(0, [f] {
        if (f && uiHooks().closeForm)
            uiHooks().closeForm(f);
    });
    return false;
}

namespace {
// Kinds other than 1 to 4 map to no form, which both browser checks refuse.
const char *browserForm(int kind, bool edit)
{
    switch (kind) {
    case 1:
        return edit ? "zn_D_Varede" : "frm_D_Varede";
    case 2:
        return edit ? "zn_D_Sadere" : "frm_D_Sadere";
    case 3:
        return edit ? "zn_D_Sazman" : "frm_D_Sazman";
    case 4:
        return edit ? "zn_D_Word" : "frm_D_Word";
    default:
        return nullptr;
    }
}
} // namespace

bool userMayBrowse(int kind)
{
    const char *name = browserForm(kind, false);
    if (!name)
        return false;
    if (Session::fullRights)
        return true;
    // The kind is checked before full rights, so an unknown kind is refused even in a full-rights
    // session.
    return CurrentUser::code > 0 && hasRight(catalogueCode(QString::fromLatin1(name)));
}

bool userMayEditInBrowser(int kind)
{
    const char *name = browserForm(kind, true);
    return name && userMayOpen(QString::fromLatin1(name));
}

bool canDelete()
{
    return flagOrRefuse(UserFlag::Delete, QStringLiteral("شما اجازه حذف اطلاعات را نداريد"));
}

bool canArchive()
{
    return flagOrRefuse(UserFlag::Archive, QStringLiteral("شما اجازه بايگاني اطلاعات را نداريد"));
}

bool canEdit()
{
    return flagOrRefuse(UserFlag::Edit, QStringLiteral("شما اجازه اصلاح اطلاعات را نداريد"));
}

bool canAdd()
{
    return flagOrRefuse(UserFlag::Add, QStringLiteral("شما اجازه اضافه كردن اطلاعات را نداريد"));
}

bool canReport()
{
    return flagOrRefuse(UserFlag::Report, QStringLiteral("شما اجازه گزارشگيري از اطلاعات را نداريد"));
}

bool canManageShortcuts()
{
    // Unlike the other flag checks, this one shows no message and also passes in full-rights mode.
    return Session::fullRights || CurrentUser::flags[size_t(UserFlag::Shortcuts)];
}

QString catalogueTitle(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // Linear scan of slots 1 to 254; the first slot whose name matches wins.
    for (int i = 1; i <= 254; ++i)
        if (catalogue()[size_t(i)].name == name)
            return catalogue()[size_t(i)].title;
    return QString();
}

QString catalogueName(const QString &title)
{
    if (title.isEmpty())
        return QString();
    for (int i = 1; i <= 254; ++i)
        if (catalogue()[size_t(i)].title == title)
            return catalogue()[size_t(i)].name;
    return QString();
}

int catalogueCode(const QString &name)
{
    if (name.isEmpty())
        return 0;
    // The returned slot index equals the entry's code, because loadCatalogue stores each entry at
    // its own code.
    for (int i = 1; i <= 255; ++i)
        if (catalogue()[size_t(i)].name == name)
            return i;
    return 0;
}

void logUsage(int kind)
{
    // Identifier -1, used by the master login and the maintenance mode, writes no usage rows.
    if (CurrentUser::id <= 0)
        return;
    // DTF is stamped by the database when the row is added.
    execCommand(QStringLiteral("INSERT INTO sysUse (ID_U, Name_Com, Name_Pr, Noe) VALUES (?, ?, ?, ?)"),
                {CurrentUser::id, Session::localHost, Session::databaseName, kind});
}

QString passwordHash(const QString &password)
{
    // sodium_init may be called again and again; a negative result means the library could not
    // start, and the hash is then empty.
    if (sodium_init() < 0)
        return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // setPasswordHashForTests switches both limits to libsodium's minimum.
    const unsigned long long ops = fastHash ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fastHash ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, pw.constData(), size_t(pw.size()), ops, mem) != 0)
        return QString();
    // The NUL-terminated string carries the algorithm, limits and salt, so passwordMatches needs
    // nothing besides it.
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString &hash, const QString &password)
{
    if (hash.isEmpty() || sodium_init() < 0)
        return false;
    const QByteArray h = hash.toLatin1();
    // The verify call reads a NUL-terminated string that fits in crypto_pwhash_STRBYTES, so longer
    // text is refused before the call.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), size_t(pw.size())) == 0;
}

void setPasswordHashForTests(bool fast)
{
    fastHash = fast;
}
