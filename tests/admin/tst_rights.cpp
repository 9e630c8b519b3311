// Rights strings as stored, the checks made before a window opens or data changes, and
// loading a user from the database.
#include "DataAccess.h"
#include "Rights.h"
#include "Session.h"
#include "TestSupport.h"

namespace {
// n spaces, the padding used in stored rights strings.
QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Starts from a reset user, then sets the code, the rights groups split from enUs and the
// full-rights mode.
void setUser(int code, const QString &enUs, bool fullRights)
{
    resetCurrentUser();
    CurrentUser::code = code;
    CurrentUser::formRights = splitFormRights(enUs);
    Session::fullRights = fullRights;
}
} // namespace

class tst_rights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initTestEnvironment();
        loadCatalogue();
        setPasswordHashForTests(true);
    }
    void cleanup()
    {
        resetCurrentUser();
        Session::fullRights = false;
        dropTestDatabase();
    }

    // Each code is written as three zero-padded digits, sorted, and the string is padded with
    // spaces to 100 characters: {104, 1, 11} gives "001011104" plus 91 spaces.
    void formRights_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("enUs");
        QTest::newRow("none") << QList<int>{} << spaces(100);
        QTest::newRow("one") << QList<int>{1} << QStringLiteral("001") + spaces(97);
        QTest::newRow("1, 11, 104") << QList<int>{1, 11, 104} << QStringLiteral("001011104") + spaces(91);
        QTest::newRow("any order") << QList<int>{104, 1, 11} << QStringLiteral("001011104") + spaces(91);
        QList<int> many;
        QString full;
        for (int c = 1; c <= 34; ++c) {
            many << c;
            full += QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
        }
        // 34 codes take 102 characters. Cutting at 100 keeps 33 whole codes and only "03" of 034.
        QTest::newRow("34 codes cut at 100") << many << full.left(100);
    }
    void formRights()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QString, enUs);
        QCOMPARE(encodeFormRights(codes), enUs);
        // Only the first 33 codes are compared, since the 34th does not survive the cut.
        // formRightCodes returns the codes sorted.
        QList<int> sorted = codes.mid(0, 33);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(formRightCodes(enUs).mid(0, 33), sorted);
    }

    void split_data()
    {
        QTest::addColumn<QString>("enUs");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("one code, padding trimmed")
            << QStringLiteral("001") << QStringList{QStringLiteral("001")};
        // Groups are three characters long. "104" plus four spaces keeps the full space group "
        // " and drops the one-space remainder.
        QTest::newRow("padded") << QStringLiteral("104") + spaces(4)
                                << QStringList{QStringLiteral("104"), QStringLiteral("   ")};
        // Input shorter than one group, including empty input, gives a single empty group.
        QTest::newRow("shorter than a group") << QStringLiteral("01") << QStringList{QString()};
        QTest::newRow("empty") << QString() << QStringList{QString()};
    }
    void split()
    {
        QFETCH(QString, enUs);
        QFETCH(QStringList, groups);
        QCOMPARE(splitFormRights(enUs), groups);
    }

    void flags_data()
    {
        QTest::addColumn<QString>("jlw");
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<QString>("encoded");
        // Flags are six in all, in the order delete, archive, edit, add, shortcuts, report, as the
        // dataOperations rows use them.
        const QList<bool> none(6, false);
        QTest::newRow("all six") << QStringLiteral("111111    ") << QList<bool>(6, true)
                                 << QStringLiteral("111111    ");
        QTest::newRow("none") << QStringLiteral("000000    ") << none << QStringLiteral("000000    ");
        QTest::newRow("new row's five zeros")
            << QStringLiteral("00000") << none << QStringLiteral("000000    ");
        QTest::newRow("delete and report")
            << QStringLiteral("100001") << QList<bool>{true, false, false, false, false, true}
            << QStringLiteral("100001    ");
        // A character sets its flag only if it is a digit other than '0'. "2x0 9" sets flags 0 and
        // 4, and the missing sixth is false. Encoding always gives six 0/1 digits and four spaces.
        QTest::newRow("any digit but 0 counts")
            << QStringLiteral("2x0 9") << QList<bool>{true, false, false, false, true, false}
            << QStringLiteral("100010    ");
        QTest::newRow("empty") << QString() << none << QStringLiteral("000000    ");
    }
    void flags()
    {
        QFETCH(QString, jlw);
        QFETCH(QList<bool>, flags);
        QFETCH(QString, encoded);
        const UserFlags f = decodeFlags(jlw);
        QCOMPARE(QList<bool>(f.begin(), f.end()), flags);
        QCOMPARE(encodeFlags(f), encoded);
    }

    void formCheck_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("enUs");
        QTest::addColumn<bool>("fullRights");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        const QString users = QStringLiteral("frmTUser");
        // frmTUser needs code 103: "001103" and "103" pass, and "001" alone does not.
        QTest::newRow("has the right") << 5 << QStringLiteral("001103") << false << users << true;
        QTest::newRow("lacks the right") << 5 << QStringLiteral("001") << false << users << false;
        QTest::newRow("one code, trimmed") << 5 << QStringLiteral("103") << false << users << true;
        QTest::newRow("no rights") << 5 << spaces(100) << false << users << false;
        // A form missing from the catalogue is refused unless full rights are on.
        QTest::newRow("not in the catalogue")
            << 5 << QStringLiteral("001103") << false << QStringLiteral("frmNone") << false;
        QTest::newRow("not in the catalogue, full rights")
            << 5 << QString() << true << QStringLiteral("frmNone") << true;
        QTest::newRow("full rights") << 5 << QString() << true << users << true;
        // Code 0 is refused even with right 103, but full rights still allow it.
        QTest::newRow("code 0") << 0 << QStringLiteral("103") << false << users << false;
        QTest::newRow("code 0, full rights") << 0 << QString() << true << users << true;
        QTest::newRow("editing right")
            << 5 << QStringLiteral("002") << false << QStringLiteral("zn_D_Varede") << true;
    }
    void formCheck()
    {
        QFETCH(int, code);
        QFETCH(QString, enUs);
        QFETCH(bool, fullRights);
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        setUser(code, enUs, fullRights);
        MessageRecorder recorder;
        QCOMPARE(userMayOpen(name), allowed);
        // Refusals from userMayOpen show no message.
        QVERIFY(recorder.messages.isEmpty()); // refusals are silent
    }

    void browse_data()
    {
        QTest::addColumn<QString>("enUs");
        QTest::addColumn<bool>("fullRights");
        QTest::addColumn<QList<bool>>("browse"); // kinds 1..4
        QTest::addColumn<QList<bool>>("browseEdit");
        // Each row gives four codes for kinds 1 to 4. The first set allows browsing all four, and
        // the second allows editing only. 051 alone allows browsing kind 3. Kind 5 is never
        // allowed.
        QTest::newRow("registration rights")
            << QStringLiteral("001011051060") << false << QList<bool>(4, true) << QList<bool>(4, false);
        QTest::newRow("editing rights only")
            << QStringLiteral("002012050061") << false << QList<bool>(4, false) << QList<bool>(4, true);
        QTest::newRow("correspondents") << QStringLiteral("051") << false
                                        << QList<bool>{false, false, true, false} << QList<bool>(4, false);
        QTest::newRow("full rights") << QString() << true << QList<bool>(4, true) << QList<bool>(4, true);
    }
    void browse()
    {
        QFETCH(QString, enUs);
        QFETCH(bool, fullRights);
        QFETCH(QList<bool>, browse);
        QFETCH(QList<bool>, browseEdit);
        setUser(5, enUs, fullRights);
        for (int kind = 1; kind <= 4; ++kind) {
            QCOMPARE(userMayBrowse(kind), browse[kind - 1]);
            QCOMPARE(userMayEditInBrowser(kind), browseEdit[kind - 1]);
        }
        QVERIFY(!userMayBrowse(5));
    }

    void dataOperations_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("delete") << 0 << QStringLiteral("شما اجازه حذف اطلاعات را نداريد");
        QTest::newRow("archive") << 1 << QStringLiteral("شما اجازه بايگاني اطلاعات را نداريد");
        QTest::newRow("edit") << 2 << QStringLiteral("شما اجازه اصلاح اطلاعات را نداريد");
        QTest::newRow("add") << 3 << QStringLiteral("شما اجازه اضافه كردن اطلاعات را نداريد");
        QTest::newRow("shortcuts") << 4 << QString();
        QTest::newRow("report") << 5 << QStringLiteral("شما اجازه گزارشگيري از اطلاعات را نداريد");
    }
    void dataOperations()
    {
        QFETCH(int, flag);
        QFETCH(QString, refusal);
        // The checks are indexed in flag order, so checks[flag] is the check for that flag's row.
        bool (*const checks[])() = {canDelete, canArchive, canEdit, canAdd, canManageShortcuts, canReport};
        MessageRecorder recorder;
        // A user with no flags and no full rights fails every check.
        setUser(5, QString(), false);
        QVERIFY(!checks[flag]());
        if (refusal.isEmpty()) {
            QVERIFY(recorder.messages.isEmpty());
        } else {
            QCOMPARE(recorder.messages.size(), 1);
            QCOMPARE(recorder.messages[0].prompt, refusal);
            // Each refusal shows one message of type 4 under the program title. The shortcuts
            // check refuses silently.
            QCOMPARE(recorder.messages[0].type, 4);
            QCOMPARE(recorder.messages[0].title, ProgramTitle);
        }
        recorder.clear();
        // Setting the one flag alone makes the check pass with no message.
        CurrentUser::flags[size_t(flag)] = true;
        QVERIFY(checks[flag]());
        QVERIFY(recorder.messages.isEmpty());
        // Full-rights mode opens forms, but only the shortcut menu ignores the flags.
        CurrentUser::flags = {};
        Session::fullRights = true;
        QCOMPARE(checks[flag](), flag == int(UserFlag::Shortcuts));
    }

    void userLoad_data() { addEngineRows(); }
    void userLoad()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // User 7 gets rights "103" and flags "101", which decode to delete and edit set.
        QVERIFY(execCommand(
            QStringLiteral(
                "INSERT INTO PUser (Code_U, Name_U, ID_S, EN_US, JLW, Level_U) VALUES (?, ?, ?, ?, ?, ?)"),
            {7, QStringLiteral("مدير سيستم"), passwordHash(QStringLiteral("x")), QStringLiteral("103"),
             QStringLiteral("101"), 3}));
        Session::localHost = QStringLiteral("PC-7");

        // An unknown code changes nothing.
        QVERIFY(!loadUser(8));
        // The failed load leaves loggedIn false and id at 2.
        QVERIFY(!CurrentUser::loggedIn);
        QCOMPARE(CurrentUser::id, 2);

        QVERIFY(loadUser(7));
        QVERIFY(CurrentUser::loggedIn);
        QCOMPARE(CurrentUser::code, 7);
        QCOMPARE(CurrentUser::name, QStringLiteral("مدير سيستم"));
        QCOMPARE(CurrentUser::level, 3);
        QVERIFY(userMayOpen(QStringLiteral("frmTUser")));
        // Right 103 opens frmTUser but not frmSubsystem.
        QVERIFY(!userMayOpen(QStringLiteral("frmSubsystem")));
        QCOMPARE(QList<bool>(CurrentUser::flags.begin(), CurrentUser::flags.end()),
                 (QList<bool>{true, false, true, false, false, false}));
        QVariant name, base, kind;
        // Loading the user writes a sysUse row whose ID_U equals CurrentUser::id, with the
        // computer name from Session::localHost, the database name and Noe 1.
        QCOMPARE(queryRow(QStringLiteral("SELECT ID_U, Name_Com, Name_Pr, Noe FROM sysUse"), {}, &name, &base,
                          &kind)
                     .toInt(),
                 CurrentUser::id);
        QCOMPARE(name.toString(), QStringLiteral("PC-7"));
        QCOMPARE(base.toString(), Session::databaseName);
        QCOMPARE(kind.toInt(), 1);
    }

    void passwordHashes()
    {
        const QString hash = passwordHash(QStringLiteral("رمز 1"));
        QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(passwordMatches(hash, QStringLiteral("رمز 1")));
        QVERIFY(!passwordMatches(hash, QStringLiteral("رمز 1 ")));
        // An empty hash never matches, not even an empty password.
        QVERIFY(!passwordMatches(QString(), QString()));
        // Two hashes of the same password differ, so each hash carries its own salt.
        QVERIFY(hash != passwordHash(QStringLiteral("رمز 1"))); // salted
    }
};

QTEST_GUILESS_MAIN(tst_rights)
#include "tst_rights.moc"
