#include "Rights.h"

#include "DataBank.h"
#include "Globals.h"
#include "Notice.h"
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
    if (code <= 0)
        return false;
    for (const QString &group : std::as_const(Cur_Form_Rights)) {
        bool ok = false;
        const int v = group.trimmed().toInt(&ok);
        if (ok && v == code)
            return true;
    }
    return false;
}

bool flagOrRefuse(UserFlag flag, const QString &refusal)
{
    if (Cur_Flags[size_t(flag)])
        return true;
    MDL_MsgBox(refusal, 4, Program_Title);
    return false;
}

int numericValue(QChar c)
{
    return c.isDigit() ? c.digitValue() : 0;
}

} // namespace

void resetCurrentUser()
{
    Cur_ID_U = 2;
    Cur_Code_U = 0;
    Cur_Name_U.clear();
    Cur_Level_U = 0;
    Cur_Form_Rights.clear();
    Cur_Flags = {};
    Cur_Logged_In = false;
}

void Mdl_Catalogue_Load()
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
    auto &s = catalogue();
    for (auto &slot : s)
        slot = CatalogueEntry{};
    for (const Item &i : items)
        s[size_t(i.code)] = CatalogueEntry{QString::fromUtf8(i.name), QString::fromUtf8(i.title), i.code};
}

const CatalogueEntry &catalogueSlot(int code)
{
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
    std::sort(codes.begin(), codes.end());
    QString s;
    for (int c : std::as_const(codes))
        s += QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
    return s.left(100).leftJustified(100, QLatin1Char(' '));
}

QStringList splitFormRights(const QString &enUs)
{
    QStringList groups;
    for (qsizetype i = 0; i + 3 <= enUs.size(); i += 3)
        groups << enUs.mid(i, 3);
    if (groups.isEmpty())
        groups << QString();
    return groups;
}

QList<int> formRightCodes(const QString &enUs)
{
    QList<int> codes;
    for (const QString &g : splitFormRights(enUs)) {
        bool ok = false;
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
    return s.leftJustified(10, QLatin1Char(' '));
}

UserFlags decodeFlags(const QString &jlw)
{
    UserFlags f{};
    for (int i = 0; i < 6 && i < jlw.size(); ++i)
        f[size_t(i)] = numericValue(jlw.at(i)) != 0;
    return f;
}

bool Mdl_User_Load(qint64 code)
{
    Recordset rs;
    if (!MDL_Open_Recordset(rs, QStringLiteral("Select ID_U, Code_U, Name_U, EN_US, JLW, Level_U From PUser Where Code_U = ?"),
                            {code}, 0)
        || rs.eof())
        return false;
    rs.moveFirst();
    Cur_Logged_In = true;
    Cur_ID_U = rs.field(0).toInt();
    Cur_Code_U = rs.field(1).toInt();
    Cur_Name_U = rs.field(2).toString();
    Cur_Form_Rights = splitFormRights(rs.field(3).toString());
    Cur_Flags = decodeFlags(rs.field(4).toString());
    Cur_Level_U = rs.field(5).toInt();
    Mdl_Log_Use(1);
    MDL_Send_Notice(3, Cur_Name_U);
    return true;
}

bool Mdl_User_Form(const QString &name)
{
    if (Full_Rights)
        return true;
    // Code 0 belongs to nobody: only the maintenance mode passes with it.
    if (Cur_Code_U <= 0)
        return false;
    return hasRight(Mdl_Form_Code(name));
}

bool Mdl_User_FormLoad(QObject *form)
{
    if (!form)
        return false;
    if (Mdl_User_Form(form->objectName()))
        return true;
    QPointer<QObject> f(form);
    QTimer::singleShot(0, [f] {
        if (f && uiHooks().closeForm)
            uiHooks().closeForm(f);
    });
    return false;
}

namespace {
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

bool Mdl_User_Browse(int kind)
{
    const char *name = browserForm(kind, false);
    if (!name)
        return false;
    if (Full_Rights)
        return true;
    return Cur_Code_U > 0 && hasRight(Mdl_Form_Code(QString::fromLatin1(name)));
}

bool Mdl_User_BrowseEdit(int kind)
{
    const char *name = browserForm(kind, true);
    return name && Mdl_User_Form(QString::fromLatin1(name));
}

bool Mdl_Can_Delete()
{
    return flagOrRefuse(UserFlag::Delete, QStringLiteral("شما اجازه حذف اطلاعات را نداريد"));
}

bool Mdl_Can_Archive()
{
    return flagOrRefuse(UserFlag::Archive, QStringLiteral("شما اجازه بايگاني اطلاعات را نداريد"));
}

bool Mdl_Can_Edit()
{
    return flagOrRefuse(UserFlag::Edit, QStringLiteral("شما اجازه اصلاح اطلاعات را نداريد"));
}

bool Mdl_Can_Add()
{
    return flagOrRefuse(UserFlag::Add, QStringLiteral("شما اجازه اضافه كردن اطلاعات را نداريد"));
}

bool Mdl_Can_Report()
{
    return flagOrRefuse(UserFlag::Report, QStringLiteral("شما اجازه گزارشگيري از اطلاعات را نداريد"));
}

bool Mdl_Can_Shortcuts()
{
    return Full_Rights || Cur_Flags[size_t(UserFlag::Shortcuts)];
}

QString Mdl_Form_Title(const QString &name)
{
    if (name.isEmpty())
        return QString();
    for (int i = 1; i <= 254; ++i)
        if (catalogue()[size_t(i)].name == name)
            return catalogue()[size_t(i)].title;
    return QString();
}

QString Mdl_Title_Form(const QString &title)
{
    if (title.isEmpty())
        return QString();
    for (int i = 1; i <= 254; ++i)
        if (catalogue()[size_t(i)].title == title)
            return catalogue()[size_t(i)].name;
    return QString();
}

int Mdl_Form_Code(const QString &name)
{
    if (name.isEmpty())
        return 0;
    for (int i = 1; i <= 255; ++i)
        if (catalogue()[size_t(i)].name == name)
            return i;
    return 0;
}

void Mdl_Log_Use(int kind)
{
    if (Cur_ID_U <= 0)
        return;
    // DTF is stamped by the database when the row is added.
    MDL_Command_Recordset(QStringLiteral("INSERT INTO sysUse (ID_U, Name_Com, Name_Pr, Noe) VALUES (?, ?, ?, ?)"),
                          {Cur_ID_U, Local_Host, DB_Name, kind});
}

QString passwordHash(const QString &password)
{
    if (sodium_init() < 0)
        return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops = fastHash ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fastHash ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, pw.constData(), size_t(pw.size()), ops, mem) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString &hash, const QString &password)
{
    if (hash.isEmpty() || sodium_init() < 0)
        return false;
    const QByteArray h = hash.toLatin1();
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), size_t(pw.size())) == 0;
}

void setPasswordHashForTests(bool fast)
{
    fastHash = fast;
}
