// What a new database holds, the same on both engines.
#include "DataAccess.h"
#include "Dialect.h"
#include "PersianText.h"
#include "SchemaDefinition.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Runs a query that can match no row, so only the result's shape is read and the table's size does
// not matter. It returns the column names lowercased, because PostgreSQL folds unquoted names to
// lowercase while SQLite keeps them as declared, and the two engines must compare equal. On
// failure it returns a one-element list "<error text>", so a QCOMPARE against the expected names
// prints the database's reason instead of an empty list.
QStringList columnsOf(const QString &table)
{
    QSqlQuery q(SqlContext::main().database());
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
        return {QStringLiteral("<%1>").arg(q.lastError().text())};
    QStringList names;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toLower();
    return names;
}

// Splits a space-separated list of names into lowercase pieces and drops empty pieces, so a
// doubled space in a literal adds no empty name; "Code_U  Name_U" gives {"code_u", "name_u"}.
QStringList lower(const QString &spaced)
{
    return spaced.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

namespace {

// `titles` stored as lookup rows, read back in the program's list order.
QStringList inListOrder(const QStringList &titles)
{
    // Codes rise with the input order (1, 2, 3…), so the ID carries no hint of the expected order
    // and only the collation can sort the rows. The first failed insert returns an empty list,
    // which makes the caller's QCOMPARE fail.
    int code = 1;
    for (const QString &t : titles)
        if (!execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                         {code++, t}))
            return {};
    // The ORDER BY names the PERSIAN collation, so the connection must provide it on either
    // engine; if the recordset cannot open, the empty list fails the comparison.
    Recordset rs;
    if (!openRecordset(
            rs, QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo ORDER BY Name_D_Mozo COLLATE PERSIAN")))
        return {};
    QStringList sorted;
    // The only selected column is field 0; the loop reads rows until eof() so the list keeps the
    // database's order.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        sorted << rs.field(0).toString();
    return sorted;
}

} // namespace

class tst_schema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }
    // The database is dropped after every data row, so each row opens a newly created database and
    // starts with no rows left by an earlier one.
    void cleanup() { dropTestDatabase(); }

    // The engine rows feed the QFETCH of "engine" below, so every check runs once on SQLite and
    // once on PostgreSQL.
    void newDatabase_data() { addEngineRows(); }
    void newDatabase()
    {
        QFETCH(QString, engine);
        QString why;
        // The reason filled in by openTestDatabase is handed to REQUIRE, so a failed open reports
        // why.
        REQUIRE(openTestDatabase(engine, &why), why);

        // Rows read by position depend on this order.
        QCOMPARE(columnsOf(QStringLiteral("D_Varede")),
                 lower(QStringLiteral(
                     "Code_Vr Num_N_Vr Date_N_Vr ID_D_Sazman Num_Vr Date_Vr ID_D_Shive ID_D_Noe "
                     "ID_D_Mahramane ID_D_Fori ID_D_Parvandeh ID_D_Mozo ID_D_Vahed ID_D_Poshe Peyro Atf "
                     "Num_Peyvast Matn_Peyvast Matn M_VX1 M_VX2 ID_D_VX1 BGN Code_U Time_Vr")));
        QCOMPARE(columnsOf(QStringLiteral("D_Sadere")),
                 lower(QStringLiteral(
                     "Code_Sr Num_Sr Date_Sr ID_D_Sazman Ronevesht ID_D_Shive ID_D_Noe ID_D_Mahramane "
                     "ID_D_Fori ID_D_Parvandeh ID_D_Mozo ID_D_Vahed ID_D_Poshe Peyro Atf ID_D_Eghdam "
                     "ID_D_Emza ID_D_Paraf Num_Peyvast Matn_Peyvast Matn M_SX1 M_SX2 ID_D_SX1 BGN Code_U "
                     "Time_Sr")));
        QCOMPARE(columnsOf(QStringLiteral("Ds_Sazman")),
                 lower(QStringLiteral("ID_D_Sazman Name_D_Sazman Name_SZ ID_D_ZNoe ID_D_Groh BGN")));
        // Only the first four columns of D_Word are pinned; any columns after them may change.
        QCOMPARE(columnsOf(QStringLiteral("D_Word")).mid(0, 4),
                 lower(QStringLiteral("ID_D_Word Name_D_Word Dir_D_Word Matn_D_Word")));
        // Position 0 is left out, and only positions 1 and 2 must be Code_U and Name_U.
        QCOMPARE(columnsOf(QStringLiteral("PUser")).mid(1, 2), lower(QStringLiteral("Code_U Name_U")));
        QCOMPARE(columnsOf(QStringLiteral("Sysclient")),
                 lower(QStringLiteral("sysid sysCom Vahed idsys TimeMin TimeMax")));
        // The first 25 positions are skipped, the same count as D_Varede's columns above, and the
        // 14 joined columns after them must follow in this order.
        QCOMPARE(columnsOf(QStringLiteral("V_D_Varede")).mid(25),
                 lower(QStringLiteral(
                     "Name_D_Mahramane Name_D_Mozo Name_D_Noe Name_D_VX1 Name_D_Vahed Name_D_Shive "
                     "Name_D_ZNoe Name_D_Groh Name_D_Sazman Name_D_Parvandeh Name_D_Poshe Name_D_Fori "
                     "ID_D_ZNoe ID_D_Groh")));
        // For this view only the total width and one position are pinned; "ronevesht" is lowercase
        // because columnsOf lowercases.
        QCOMPARE(columnsOf(QStringLiteral("V_D_Sadere")).size(), 43);
        QCOMPARE(columnsOf(QStringLiteral("V_D_Sadere")).at(35), QStringLiteral("ronevesht"));

        // Every table of the neutral description exists with its columns in order.
        for (const TableDef &t : schemaTables()) {
            // The expected names are lowercased the same way columnsOf lowercases the actual ones,
            // so case never decides the comparison.
            QStringList expected;
            for (const ColumnDef &c : t.columns)
                expected << c.name.toLower();
            QCOMPARE(columnsOf(t.name), expected);
        }

        QVariant version;
        // The value queryRow returns is compared with the schema date, and the value it writes
        // through &version is compared with the program's version text.
        QCOMPARE(queryRow(QStringLiteral("SELECT Date_Up, Version FROM Version"), {}, &version).toString(),
                 SchemaDateCurrent);
        QCOMPARE(version.toString(), programVersionText());
        // Exactly one settings row with ID_ST -10 must exist, and its IS_Dir must start at 0.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM D_Setting WHERE ID_ST = -10")).toInt(), 1);
        QCOMPARE(queryValue(QStringLiteral("SELECT IS_Dir FROM D_Setting WHERE ID_ST = -10")).toInt(), 0);
        // The attachment folder holds a whole path, the password column a whole Argon2id hash.
        QString s300(300, QLatin1Char('p'));
        // The update must be accepted with 300 characters; the value is not read back, so only the
        // column's width is tested.
        QVERIFY(execCommand(QStringLiteral("UPDATE D_Setting SET Pic_Dir = ?"), {s300}));
        // Pass is not among the inserted columns, so the non-empty value read on the next line
        // must come from the schema itself.
        QVERIFY(execCommand(QStringLiteral("INSERT INTO PUser (Code_U, Name_U, ID_S) VALUES (?, ?, ?)"),
                            {7, QStringLiteral("كاربر"), QString(97, QLatin1Char('h'))}));
        QVERIFY(!queryValue(QStringLiteral("SELECT Pass FROM PUser WHERE Code_U = 7")).toString().isEmpty());
        // The recorder counts messages from here on, so the counts at the end of this test include
        // both failures below.
        MessageRecorder quiet;
        QVERIFY(!execCommand(QStringLiteral("INSERT INTO PUser (Code_U, Name_U) VALUES (7, 'x')")));
        // The second insert reuses Code_U 7, so it must fail and add one message.
        QCOMPARE(quiet.messages.size(), 1); // Code_U is unique

        // One shortcut row per user and button.
        const QVariant id = queryValue(QStringLiteral("SELECT ID_U FROM PUser WHERE Code_U = 7"));
        const QString addShortcut =
            QStringLiteral("INSERT INTO User_SC (ID_U, Index_Sc, Caption) VALUES (?, ?, ?)");
        // User 7's ID and shortcut index 12 are a new pair here, so this insert succeeds, and so
        // does the next one with 13.
        QVERIFY(execCommand(addShortcut, {id, 12, QStringLiteral("الف")}));
        QVERIFY(execCommand(addShortcut, {id, 13, QStringLiteral("ب")}));
        // The pair (ID_U, 12) already exists, so this insert must fail, and the message count
        // rises from 1 to 2.
        QVERIFY(!execCommand(addShortcut, {id, 12, QStringLiteral("ج")}));
        QCOMPARE(quiet.messages.size(), 2);
    }

    // Each row calls one database function on a new database. An invalid expected QVariant
    // requires an invalid result; QString() is a valid variant, so that row compares with empty
    // text, and a NULL result passes it too, since toString() of an invalid variant is empty.
    void functions_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            // The lambda captures e and en by reference, and each row is named "engine name", for
            // example "psql NewCode 41".
            auto row = [&](const char *name, const char *sql, const QVariant &v) {
                QTest::addRow("%s %s", e, name) << en << QString::fromUtf8(sql) << v;
            };
            // NewCode returns one more than its argument (41 gives 42), and a NULL argument gives
            // 1.
            row("NewCode null", "SELECT NewCode(NULL)", 1);
            row("NewCode 41", "SELECT NewCode(41)", 42);
            row("Get_BGN 1", "SELECT Get_BGN(1)", QStringLiteral("فعال"));
            row("Get_BGN 2", "SELECT Get_BGN(2)", QStringLiteral("بايگاني"));
            // Any code other than 1 or 2 must give NULL, which the invalid expected value
            // requires.
            row("Get_BGN 3", "SELECT Get_BGN(3)", QVariant());
            // The month part of the date becomes a month name with the year appended; a month
            // number of 13 gives empty or NULL.
            row("Get_Mah 6", "SELECT Get_Mah('1405/06/31')", QStringLiteral("شهريور1405"));
            row("Get_Mah 2", "SELECT Get_Mah('1405/02/01')", QStringLiteral("ارديبهشت1405"));
            row("Get_Mah bad", "SELECT Get_Mah('1405/13/01')", QString());
            // The folding turns the Arabic kaf and yeh into their Persian forms and the Persian
            // and Arabic-Indic digits into ASCII digits, so '۱۲٣' becomes '123'.
            row("Fold", "SELECT Fold_Fa('كدي ۱۲٣')", QStringLiteral("کدی123"));
            // With a NULL first argument, the street and the number are joined with the word for
            // plate between them.
            row("Get_Add", "SELECT Get_Add(NULL, 'خيابان آزادي', '12')",
                QStringLiteral("خيابان آزادي پلاك 12"));
        }
    }
    void functions()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const QVariant v = queryValue(sql);
        if (expected.isValid())
            QCOMPARE(v.toString(), expected.toString());
        else
            QVERIFY(!v.isValid());
    }

    void persianOrder_data() { addEngineRows(); }
    void persianOrder()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // The words are given in reverse order, and the codes follow input order. Sorting by code
        // point would put پ, چ, ژ, ک, گ and ی after ز, since they lie above it in Unicode, so only
        // a Persian collation gives the expected list.
        const QStringList words = {QStringLiteral("یاس"),  QStringLiteral("گل"),   QStringLiteral("کوه"),
                                   QStringLiteral("ژاله"), QStringLiteral("زمین"), QStringLiteral("چای"),
                                   QStringLiteral("جام"),  QStringLiteral("پر"),   QStringLiteral("باد"),
                                   QStringLiteral("آب")};
        const QStringList sorted = inListOrder(words);
        const QStringList expected = {QStringLiteral("آب"),   QStringLiteral("باد"), QStringLiteral("پر"),
                                      QStringLiteral("جام"),  QStringLiteral("چای"), QStringLiteral("زمین"),
                                      QStringLiteral("ژاله"), QStringLiteral("کوه"), QStringLiteral("گل"),
                                      QStringLiteral("یاس")};
        QCOMPARE(sorted, expected);
    }

    // Titles holding numbers sort as a clerk counts.
    void numbersInTitlesCount_data() { addEngineRows(); }
    void numbersInTitlesCount()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // Numbers compare by value: "2 نامه" comes before "10 نامه", although as text '1' sorts
        // before '2'. Titles that begin with a digit come before those that begin with a letter.
        const QStringList titles = {QStringLiteral("10 نامه"), QStringLiteral("2 نامه"),
                                    QStringLiteral("نامه 10"), QStringLiteral("1 نامه"),
                                    QStringLiteral("نامه 9")};
        QCOMPARE(inListOrder(titles),
                 (QStringList{QStringLiteral("1 نامه"), QStringLiteral("2 نامه"), QStringLiteral("10 نامه"),
                              QStringLiteral("نامه 9"), QStringLiteral("نامه 10")}));
    }

    // One folding on both engines and in the program: a word is found however it was
    // typed, and the stored text stays as it was typed.
    void foldingFindsEverySpelling_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // U+200C is the zero-width non-joiner, which joins or splits the two parts of a word
        // without a visible space.
        const QString zwnj = QString(QChar(0x200C));
        const QList<std::tuple<const char *, QString, QString, bool>> cases = {
            {"non-joiner and space", QStringLiteral("می") + zwnj + QStringLiteral("روم"),
             QStringLiteral("می روم"), true},
            {"non-joiner and nothing", QStringLiteral("می") + zwnj + QStringLiteral("روم"),
             QStringLiteral("میروم"), true},
            {"space and non-joiner", QStringLiteral("می روم"),
             QStringLiteral("می") + zwnj + QStringLiteral("روم"), true},
            {"alef with hamza", QStringLiteral("تأمین"), QStringLiteral("تامین"), true},
            {"waw with hamza", QStringLiteral("مؤسسه"), QStringLiteral("موسسه"), true},
            {"yeh with hamza", QStringLiteral("رئیس"), QStringLiteral("رییس"), true},
            {"lone hamza", QStringLiteral("انشاء"), QStringLiteral("انشا"), true},
            {"teh marbuta", QStringLiteral("مدرسة"), QStringLiteral("مدرسه"), true},
            {"heh with yeh above", QStringLiteral("خانۀ"), QStringLiteral("خانه"), true},
            {"heh and hamza above", QStringLiteral("خانه") + QChar(0x0654), QStringLiteral("خانه"), true},
            {"kashida", QStringLiteral("نامـــه"), QStringLiteral("نامه"), true},
            {"vowel marks", QStringLiteral("مُدیرِ"), QStringLiteral("مدیر"), true},
            {"shadda and tanwin", QStringLiteral("محمّد فوراً"), QStringLiteral("محمد فورا"), true},
            {"Arabic yeh and kaf", QStringLiteral("كيهان"), QStringLiteral("کیهان"), true},
            {"three kinds of digits", QStringLiteral("نامه ۱۲"), QStringLiteral("نامه ١2"), true},
            {"Latin in either case", QStringLiteral("Velor"), QStringLiteral("vELOR"), true},
            {"alef with madda is a letter", QStringLiteral("آب"), QStringLiteral("اب"), false},
            {"percent is literal", QStringLiteral("نامه 50"), QStringLiteral("50%"), false},
        };
        // Every case is added once per engine, so each spelling is tested by both engines'
        // Fold_Fa.
        for (const char *e : {"sqlite", "psql"})
            for (const auto &[name, stored, typed, found] : cases)
                QTest::addRow("%s %s", e, name) << QString::fromLatin1(e) << stored << typed << found;
    }
    void foldingFindsEverySpelling()
    {
        QFETCH(QString, engine);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // The database is new for each row, so this is the only row, and count(*) below can only
        // be 0 or 1.
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (1, ?)"),
                            {stored}));
        // The query declares a backslash escape, so the pattern's special characters must be
        // escaped with it. The "percent is literal" case expects no match, so a typed % must not
        // act as a wildcard.
        const QString pattern = foldedLikePattern(typed);
        QCOMPARE(queryValue(QStringLiteral(
                                "SELECT count(*) FROM Ds_Mozo WHERE Fold_Fa(Name_D_Mozo) LIKE ? ESCAPE '\\'"),
                            {pattern})
                     .toInt(),
                 found ? 1 : 0);
        // The program folds exactly as the database does.
        QCOMPARE(queryValue(QStringLiteral("SELECT Fold_Fa(Name_D_Mozo) FROM Ds_Mozo")).toString(),
                 foldForSearch(stored));
        // Searching folds only the compared value: the stored column still holds the text exactly
        // as it was inserted.
        QCOMPARE(queryValue(QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo")).toString(), stored);
    }
};

// QTEST_MAIN supplies main(), which builds the application object the tests need and runs every
// slot with its data rows.
QTEST_MAIN(tst_schema)
#include "tst_schema.moc"
