/*
 * Describes every table of the database as data. Small helpers each build one kind of ColumnDef,
 * build() assembles the TableDef list, and schemaTables keeps that list in a function-local
 * static, so each caller reads the same list. findTable looks a table up by name without regard to
 * case. programVersionText gives the version text fixed when the program is built. Schema.cpp
 * reads these definitions: rebuildSqliteTable recreates a table from its TableDef, and
 * upgradeLookupIndexes walks each table's indexed columns.
 */
#include "SchemaDefinition.h"

namespace {

// Key columns are Int and not null. The fourth brace member is the one ref() fills from its
// notNull parameter.
ColumnDef key(const QString &n)
{
    return {n, ColType::Int, 0, true};
}
// Plain integers leave every member after the type at its default, so they may hold Null. PUser's
// Code_U is made not null afterwards by hand.
ColumnDef num(const QString &n)
{
    return {n, ColType::Int};
}
// Small columns take an optional default text. BGN uses "1" and IS_Dir uses "0", while After, Noe,
// Level_U and Index_Sc pass an empty QString.
ColumnDef small(const QString &n, const QString &def = QString())
{
    return {n, ColType::Small, 0, false, def};
}
// Text columns carry their length and set the last brace member to true. date() leaves that member
// unset, so a date is otherwise a text of length 10.
ColumnDef text(const QString &n, int len)
{
    return {n, ColType::Text, len, false, {}, {}, false, true};
}
ColumnDef date(const QString &n)
{
    return {n, ColType::Text, 10};
}
// Identity keys are not null. They key the attachment, word-step, comment and user rows as well as
// the shortcut rows.
ColumnDef ident(const QString &n)
{
    return {n, ColType::Identity, 0, true};
}
// The parent column has the same name as the child column: ref("ID_D_Noe", "Ds_Noe") sets
// references to "Ds_Noe(ID_D_Noe)".
ColumnDef ref(const QString &n, const QString &table, bool notNull = true)
{
    ColumnDef c{n, ColType::Int, 0, notNull};
    c.references = table + QLatin1Char('(') + n + QLatin1Char(')');
    return c;
}
// An owner reference may hold Null and has cascade set. Attachments, word steps and shortcuts
// point at their letter, word or user this way.
ColumnDef owner(const QString &n, const QString &table)
{
    ColumnDef c = ref(n, table, false);
    c.cascade = true;
    return c;
}

// lookup("Noe") gives table Ds_Noe, keyed by ID_D_Noe, with the 100-long text Name_D_Noe.
TableDef lookup(const QString &word)
{
    return {QStringLiteral("Ds_") + word,
            {key(QStringLiteral("ID_D_") + word), text(QStringLiteral("Name_D_") + word, 100)},
            {QStringLiteral("ID_D_") + word}};
}

// Tables are appended in this order, and findTable returns the first one whose name matches.
QList<TableDef> build()
{
    QList<TableDef> t;
    const QString L = QStringLiteral("Ds_");
    // These are fifteen lookups of one shape. Later references build the same table names from L
    // and the word, so a word renamed here must also be renamed in its lk() and ref() calls.
    for (const char *w : {"Shive", "Noe", "Mahramane", "Fori", "Parvandeh", "Mozo", "Vahed", "Poshe",
                          "Eghdam", "Emza", "Paraf", "VX1", "SX1", "ZNoe", "Groh"})
        t << lookup(QString::fromLatin1(w));

    // Ds_Sazman is a lookup with more columns. It refers to Ds_ZNoe and Ds_Groh, both appended
    // above, and carries BGN with default 1 in a list of its own.
    t << TableDef{QStringLiteral("Ds_Sazman"),
                  {key(QStringLiteral("ID_D_Sazman")), text(QStringLiteral("Name_D_Sazman"), 100),
                   text(QStringLiteral("Name_SZ"), 100),
                   ref(QStringLiteral("ID_D_ZNoe"), L + QStringLiteral("ZNoe")),
                   ref(QStringLiteral("ID_D_Groh"), L + QStringLiteral("Groh")),
                   small(QStringLiteral("BGN"), QStringLiteral("1"))},
                  {QStringLiteral("ID_D_Sazman")},
                  {},
                  {QStringLiteral("BGN")}};

    // lk("Sazman") is ref("ID_D_Sazman", "Ds_Sazman"), a not-null reference to that word's lookup.
    auto lk = [&](const char *w) {
        return ref(QStringLiteral("ID_D_") + QLatin1String(w), L + QLatin1String(w));
    };

    // Each lookup reference here is not null; only ID_D_VX1 may hold Null. Num_Vr and BGN form a
    // later list, Matn another, and Num_Vr is named once more as the last member.
    t << TableDef{QStringLiteral("D_Varede"),
                  {key(QStringLiteral("Code_Vr")),
                   text(QStringLiteral("Num_N_Vr"), 50),
                   date(QStringLiteral("Date_N_Vr")),
                   lk("Sazman"),
                   text(QStringLiteral("Num_Vr"), 50),
                   date(QStringLiteral("Date_Vr")),
                   lk("Shive"),
                   lk("Noe"),
                   lk("Mahramane"),
                   lk("Fori"),
                   lk("Parvandeh"),
                   lk("Mozo"),
                   lk("Vahed"),
                   lk("Poshe"),
                   text(QStringLiteral("Peyro"), 50),
                   text(QStringLiteral("Atf"), 50),
                   num(QStringLiteral("Num_Peyvast")),
                   text(QStringLiteral("Matn_Peyvast"), 255),
                   {QStringLiteral("Matn"), ColType::LongText},
                   text(QStringLiteral("M_VX1"), 100),
                   text(QStringLiteral("M_VX2"), 100),
                   ref(QStringLiteral("ID_D_VX1"), L + QStringLiteral("VX1"), false),
                   small(QStringLiteral("BGN"), QStringLiteral("1")),
                   num(QStringLiteral("Code_U")),
                   {QStringLiteral("Time_Vr"), ColType::Stamp}},
                  {QStringLiteral("Code_Vr")},
                  {},
                  {QStringLiteral("Num_Vr"), QStringLiteral("BGN")},
                  {QStringLiteral("Matn")},
                  QStringLiteral("Num_Vr")};

    // D_Sadere has the same shape with its own names. It adds Ronevesht and the Eghdam, Emza and
    // Paraf lookups, and repeats Num_Sr the way D_Varede repeats Num_Vr.
    t << TableDef{QStringLiteral("D_Sadere"),
                  {key(QStringLiteral("Code_Sr")),
                   text(QStringLiteral("Num_Sr"), 50),
                   date(QStringLiteral("Date_Sr")),
                   lk("Sazman"),
                   text(QStringLiteral("Ronevesht"), 255),
                   lk("Shive"),
                   lk("Noe"),
                   lk("Mahramane"),
                   lk("Fori"),
                   lk("Parvandeh"),
                   lk("Mozo"),
                   lk("Vahed"),
                   lk("Poshe"),
                   text(QStringLiteral("Peyro"), 50),
                   text(QStringLiteral("Atf"), 50),
                   lk("Eghdam"),
                   lk("Emza"),
                   lk("Paraf"),
                   num(QStringLiteral("Num_Peyvast")),
                   text(QStringLiteral("Matn_Peyvast"), 255),
                   {QStringLiteral("Matn"), ColType::LongText},
                   text(QStringLiteral("M_SX1"), 100),
                   text(QStringLiteral("M_SX2"), 100),
                   ref(QStringLiteral("ID_D_SX1"), L + QStringLiteral("SX1"), false),
                   small(QStringLiteral("BGN"), QStringLiteral("1")),
                   num(QStringLiteral("Code_U")),
                   {QStringLiteral("Time_Sr"), ColType::Stamp}},
                  {QStringLiteral("Code_Sr")},
                  {},
                  {QStringLiteral("Num_Sr"), QStringLiteral("BGN")},
                  {QStringLiteral("Matn")},
                  QStringLiteral("Num_Sr")};

    // Both attachment tables share one shape. The owner reference uses the letter table's own key
    // name, so D_V_PIC.Code_Vr refers to D_Varede(Code_Vr). Pic_Size and Pic_Dir may hold Null,
    // the shape upgradeTo13910122 brings older tables to, and Pic_Thumb matches
    // upgradeThumbnailColumns.
    auto pics = [&](const QString &name, const QString &rowKey, const QString &letterKey,
                    const QString &letters) {
        return TableDef{name,
                        {ident(rowKey),
                         text(QStringLiteral("Matn"), 255),
                         {QStringLiteral("Picture"), ColType::Blob},
                         num(QStringLiteral("Pic_Size")),
                         owner(letterKey, letters),
                         text(QStringLiteral("Pic_Dir"), 300),
                         {QStringLiteral("Pic_Thumb"), ColType::Blob}},
                        {rowKey}};
    };
    t << pics(QStringLiteral("D_V_PIC"), QStringLiteral("ID_VPey"), QStringLiteral("Code_Vr"),
              QStringLiteral("D_Varede"));
    t << pics(QStringLiteral("D_S_PIC"), QStringLiteral("ID_SPey"), QStringLiteral("Code_Sr"),
              QStringLiteral("D_Sadere"));
    // D_PIC_TMP has the same picture columns but no references. ID_Pey, ID_Sys and ID_Tmp_Pic are
    // plain integers.
    t << TableDef{QStringLiteral("D_PIC_TMP"),
                  {ident(QStringLiteral("ID_T_Pic")),
                   num(QStringLiteral("ID_Pey")),
                   text(QStringLiteral("Matn"), 255),
                   {QStringLiteral("Picture"), ColType::Blob},
                   num(QStringLiteral("Pic_Size")),
                   num(QStringLiteral("ID_Sys")),
                   num(QStringLiteral("ID_Tmp_Pic")),
                   text(QStringLiteral("Pic_Dir"), 300),
                   {QStringLiteral("Pic_Thumb"), ColType::Blob}},
                  {QStringLiteral("ID_T_Pic")}};

    t << TableDef{QStringLiteral("D_Word"),
                  {key(QStringLiteral("ID_D_Word")), text(QStringLiteral("Name_D_Word"), 100),
                   text(QStringLiteral("Dir_D_Word"), 30), text(QStringLiteral("Matn_D_Word"), 100),
                   small(QStringLiteral("BGN"), QStringLiteral("1"))},
                  {QStringLiteral("ID_D_Word")}};
    // Each D_Word_S row hangs from a D_Word row through ID_D_Word.
    t << TableDef{QStringLiteral("D_Word_S"),
                  {ident(QStringLiteral("ID_WS")),
                   owner(QStringLiteral("ID_D_Word"), QStringLiteral("D_Word")),
                   text(QStringLiteral("BokkMark"), 7), small(QStringLiteral("After")),
                   small(QStringLiteral("Noe")), text(QStringLiteral("Matn"), 500)},
                  {QStringLiteral("ID_WS")}};
    t << TableDef{QStringLiteral("D_Sharh"),
                  {ident(QStringLiteral("ID_SHR")), text(QStringLiteral("Sharh"), 500)},
                  {QStringLiteral("ID_SHR")}};

    // installSchema inserts row -10 here, with empty texts and IS_Dir 0. upgradeTo13910122 adds
    // Pic_Dir and IS_Dir to older databases with the same values.
    t << TableDef{QStringLiteral("D_Setting"),
                  {key(QStringLiteral("ID_ST")),
                   text(QStringLiteral("Name_Company"), 100),
                   text(QStringLiteral("Add_Company"), 300),
                   {QStringLiteral("Pic_Logo"), ColType::Blob},
                   num(QStringLiteral("Size_Logo")),
                   text(QStringLiteral("DM_VX1"), 50),
                   text(QStringLiteral("DM_VX2"), 50),
                   text(QStringLiteral("DID_D_VX1"), 50),
                   text(QStringLiteral("DM_SX1"), 50),
                   text(QStringLiteral("DM_SX2"), 50),
                   text(QStringLiteral("DID_D_SX1"), 50),
                   text(QStringLiteral("Pic_Dir"), 300),
                   small(QStringLiteral("IS_Dir"), QStringLiteral("0"))},
                  {QStringLiteral("ID_ST")}};

    // num() has no notNull parameter, so Code_U is set not null after it is made. PUser then names
    // Code_U in a list after its key.
    ColumnDef codeU = num(QStringLiteral("Code_U"));
    codeU.notNull = true;
    t << TableDef{QStringLiteral("PUser"),
                  {ident(QStringLiteral("ID_U")),
                   codeU,
                   text(QStringLiteral("Name_U"), 50),
                   text(QStringLiteral("ID_S"), 255),
                   text(QStringLiteral("EN_US"), 100),
                   text(QStringLiteral("JLW"), 10),
                   small(QStringLiteral("Level_U")),
                   {QStringLiteral("Pass"), ColType::Uuid}},
                  {QStringLiteral("ID_U")},
                  {QStringLiteral("Code_U")}};
    // Schema.cpp adds the unique index on (ID_U, Index_Sc) separately, and upgradeShortcutKey
    // removes duplicates before adding it to older databases.
    t << TableDef{QStringLiteral("User_SC"),
                  {ident(QStringLiteral("ID_SC")), owner(QStringLiteral("ID_U"), QStringLiteral("PUser")),
                   small(QStringLiteral("Index_Sc")), text(QStringLiteral("Caption"), 100),
                   text(QStringLiteral("ToolTip"), 255), text(QStringLiteral("Name_Form"), 50)},
                  {QStringLiteral("ID_SC")}};
    // sysUse has an empty key list.
    t << TableDef{QStringLiteral("sysUse"),
                  {num(QStringLiteral("ID_U")),
                   {QStringLiteral("DTF"), ColType::Stamp},
                   text(QStringLiteral("Name_Com"), 50),
                   text(QStringLiteral("Name_Pr"), 100),
                   small(QStringLiteral("Noe"))},
                  {}};

    // Holds the deterministic cipher of the computer name, longer than the name itself.
    ColumnDef sysCom{QStringLiteral("sysCom"), ColType::Text, 255, true};
    // Vahed is built in braces rather than with text(), so its persian flag is set by hand.
    ColumnDef vahed{QStringLiteral("Vahed"), ColType::Text, 50, true};
    vahed.persian = true;
    ColumnDef timeMin{QStringLiteral("TimeMin"), ColType::Small, 0, true};
    ColumnDef timeMax{QStringLiteral("TimeMax"), ColType::Small, 0, true};
    ColumnDef idsys{QStringLiteral("idsys"), ColType::Uuid, 0, true};
    // Sysclient is keyed by a small identity, and every one of its six columns is not null.
    t << TableDef{
        QStringLiteral("Sysclient"),
        {{QStringLiteral("sysid"), ColType::SmallIdentity, 0, true}, sysCom, vahed, idsys, timeMin, timeMax},
        {QStringLiteral("sysid")}};

    // Version has no key. installSchema inserts its one row, and upgradeSchema updates it with no
    // WHERE.
    t << TableDef{QStringLiteral("Version"),
                  {date(QStringLiteral("Date_Up")),
                   text(QStringLiteral("Version"), 20),
                   {QStringLiteral("DT_UP"), ColType::Stamp}},
                  {}};
    t << TableDef{QStringLiteral("Chart"),
                  {text(QStringLiteral("Onvan"), 100), num(QStringLiteral("Jame")),
                   text(QStringLiteral("Vahed"), 50), num(QStringLiteral("ID_Sys"))},
                  {}};

    // Read only by the text-message export of the report filters.
    t << TableDef{QStringLiteral("S_SANDOGH"),
                  {key(QStringLiteral("Code_S")), text(QStringLiteral("Mobile"), 20),
                   text(QStringLiteral("Name_S"), 50), text(QStringLiteral("Fame_S"), 50),
                   text(QStringLiteral("Tel"), 20), num(QStringLiteral("ID_AKx")),
                   text(QStringLiteral("P_ADD"), 255), text(QStringLiteral("Pelak"), 20)},
                  {QStringLiteral("Code_S")}};
    t << TableDef{QStringLiteral("AD_Mantaghe"),
                  {key(QStringLiteral("ID_AM")), text(QStringLiteral("Name_AM"), 100)},
                  {QStringLiteral("ID_AM")}};
    t << TableDef{QStringLiteral("AD_Koche"),
                  {key(QStringLiteral("ID_AKx")), num(QStringLiteral("ID_AM")), num(QStringLiteral("ID_AK")),
                   text(QStringLiteral("Name_AK"), 100)},
                  {QStringLiteral("ID_AKx")}};
    return t;
}

} // namespace

// build() runs on the first call only. findTable's pointers point into this one list.
const QList<TableDef> &schemaTables()
{
    static const QList<TableDef> tables = build();
    return tables;
}

// The match ignores case, so "d_v_pic" finds D_V_PIC, as the names read from sqlite_master need.
// The result is nullptr when no definition matches.
const TableDef *findTable(const QString &name)
{
    for (const TableDef &t : schemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString programVersionText()
{
    // compareVersions splits this text on dots and compares the parts as numbers.
    return QStringLiteral(VELOR_VERSION_TEXT);
}
