// The users form as an administrator uses it: passwords stored as hashes and never shown,
// rights boxes written as EN_US and JLW, refusals that keep what was typed.
#include "DataAccess.h"
#include "Rights.h"
#include "Session.h"
#include "TestData.h"
#include "UsersForm.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Finds a rights box by the command code in its Tag property, not by position, among boxes whose
// name starts with CheBox_. It returns null when no box carries that code.
QCheckBox *commandBox(QWidget *form, int code)
{
    for (QCheckBox *b : form->findChildren<QCheckBox *>())
        if (b->objectName().startsWith(QLatin1String("CheBox_")) && b->property("Tag").toInt() == code)
            return b;
    return nullptr;
}

// Flag boxes are named ChBox_ plus their index, from 0 upward.
QCheckBox *flagBox(QWidget *form, int i)
{
    return form->findChild<QCheckBox *>(QStringLiteral("ChBox_%1").arg(i));
}

// Adds user code 5 holding right 103. Its last text is six zeros and four spaces, the
// ten-character shape JLW takes in newUserThenEdit, where six checked flags give "111111    ".
bool addManager()
{
    return addUser(5, QStringLiteral("مدير"), QStringLiteral("old"), {103}, QStringLiteral("000000    "));
}

// Counts all PUser rows. Refusals expect 1 afterwards, and deleteOnlyUser expects 0 after its
// delete.
int userRows()
{
    return queryValue(QStringLiteral("SELECT COUNT(*) FROM PUser")).toInt();
}

// One PUser row as read back. id comes from queryRow's return value, the first column ID_U. hash
// holds the ID_S column, and the other fields follow the select order.
struct StoredUser
{
    qint64 id = 0;
    QString hash, enUs, jlw, pass;
};

// newUserThenEdit relies on id being above 0 to show that the row for the code exists.
StoredUser stored(int code)
{
    QVariant hash, enUs, jlw, pass;
    StoredUser u;
    u.id = queryRow(QStringLiteral("SELECT ID_U, ID_S, EN_US, JLW, Pass FROM PUser WHERE Code_U = ?"), {code},
                    &hash, &enUs, &jlw, &pass)
               .toLongLong();
    u.hash = hash.toString();
    u.enUs = enUs.toString();
    u.jlw = jlw.toString();
    u.pass = pass.toString();
    return u;
}

} // namespace

class tst_users : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        // The catalogue is loaded once before any test, because rightsBoxes expects 17 entries
        // from it.
        loadCatalogue();
        setPasswordHashForTests(true);
    }
    // Runs before each test function and data row, so a user made current by loadUser in one row
    // does not carry into the next.
    void init() { resetCurrentUser(); }
    void cleanup() { dropTestDatabase(); }

    // Runs without a database. Boxes CheBox_0 to CheBox_16 follow catalogue order, show each
    // entry's title, carry its code in Tag, and start disabled.
    void rightsBoxes()
    {
        UsersForm form;
        const QList<CatalogueEntry> entries = catalogueEntries();
        QCOMPARE(entries.size(), 17);
        for (int i = 0; i < entries.size(); ++i) {
            auto *b = form.findChild<QCheckBox *>(QStringLiteral("CheBox_%1").arg(i));
            QVERIFY(b);
            QCOMPARE(b->text(), entries[i].title);
            QCOMPARE(b->property("Tag").toInt(), entries[i].code);
            QVERIFY(!b->isEnabled());
        }
        QCOMPARE(flagBox(&form, 5)->text(), QStringLiteral("اجازه گزارشگيري"));
        // The name box shows a name of the column's full length.
        QLineEdit *name = textBoxAt(&form, 1);
        // The name box must be at least this long name's pixel width plus 8 pixels. The failure
        // message prints the actual width.
        const QString longest = QStringLiteral("سيد عبدالرحيم شمس الدين ميرمحمدحسيني اصفهاني نژاد");
        QVERIFY2(name->width() >= name->fontMetrics().horizontalAdvance(longest) + 8,
                 qPrintable(QString::number(name->width())));
    }

    void newUserThenEdit_data() { addEngineRows(); }
    void newUserThenEdit()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        Session::fullRights = true; // the administrator
        MessageRecorder recorder;
        UsersForm form;
        QVERIFY(showActive(&form));

        // Ctrl+N, then the fields in Enter order: an empty field keeps the focus.
        QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(form.isEditing());
        QTRY_COMPARE(QApplication::focusWidget(), textBoxAt(&form, 0));
        pressEnter(textBoxAt(&form, 0));
        QCOMPARE(QApplication::focusWidget(), textBoxAt(&form, 0));
        const QStringList typed{QStringLiteral("7"), QStringLiteral("مدير دبيرخانه"), QStringLiteral("رمز 1"),
                                QStringLiteral("رمز 1")};
        // Enter after each typed box moves on. After the repeated password, focus lands on the box
        // whose Tag is 1.
        for (int i = 0; i < 4; ++i) {
            typeText(textBoxAt(&form, i), typed[i]);
            pressEnter(textBoxAt(&form, i));
        }
        QCOMPARE(QApplication::focusWidget(), commandBox(&form, 1));
        QCOMPARE(textBoxAt(&form, 2)->echoMode(), QLineEdit::Password);
        // Checking codes 1, 11 and 104 yields EN_US "001011104": each code written as three digits
        // in ascending order. Spaces then pad it to 100 characters, since 9 + 91 = 100.
        for (int code : {1, 11, 104})
            commandBox(&form, code)->setChecked(true);
        // Six checked flags give JLW "111111", padded with four spaces to ten characters.
        for (int i = 0; i < 6; ++i)
            flagBox(&form, i)->setChecked(true);
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!form.isEditing());
        QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));

        const StoredUser saved = stored(7);
        QVERIFY(saved.id > 0);
        // The stored hash differs from the typed password, yet passwordMatches accepts the pair.
        QVERIFY(saved.hash != typed[2]);
        QVERIFY(passwordMatches(saved.hash, typed[2]));
        QCOMPARE(saved.enUs, QStringLiteral("001011104") + QString(91, QLatin1Char(' ')));
        QCOMPARE(saved.jlw, QStringLiteral("111111    "));
        auto *grid = form.findChild<QTableView *>(QStringLiteral("MSH"));
        QCOMPARE(grid->model()->rowCount(), 1);
        // Grid column 2 holds the user code.
        QCOMPARE(grid->model()->index(0, 2).data().toInt(), 7);
        // Shown again without its password.
        QCOMPARE(textBoxAt(&form, 1)->text(), typed[1]);
        QVERIFY(textBoxAt(&form, 2)->text().isEmpty());
        QVERIFY(commandBox(&form, 104)->isChecked() && !commandBox(&form, 103)->isChecked());

        // The user edits their own row without retyping the password and drops a right:
        // the password stays, Pass is renewed, and the right is gone at once.
        QVERIFY(loadUser(7));
        Session::fullRights = false;
        QVERIFY(userMayOpen(QStringLiteral("frmSubsystem")));
        clickButton(&form, "cmdEdit");
        // Empty password boxes of an existing user are passed over with Enter.
        textBoxAt(&form, 2)->setFocus();
        pressEnter(textBoxAt(&form, 2));
        QCOMPARE(QApplication::focusWidget(), textBoxAt(&form, 3));
        commandBox(&form, 104)->setChecked(false);
        commandBox(&form, 103)->setChecked(true);
        clickButton(&form, "cmdSave");
        QVERIFY(!form.isEditing());
        const StoredUser edited = stored(7);
        // The hash is unchanged because both password boxes stayed empty, yet Pass is rewritten
        // with a new non-empty value.
        QCOMPARE(edited.hash, saved.hash);
        QVERIFY(!edited.pass.isEmpty() && edited.pass != saved.pass);
        // trimmed drops the padding. Code 103 now stands where 104 was.
        QCOMPARE(edited.enUs.trimmed(), QStringLiteral("001011103"));
        // The new rights apply at once, without reloading the user: frmSubsystem is refused and
        // frmTUser allowed.
        QVERIFY(!userMayOpen(QStringLiteral("frmSubsystem")));
        QVERIFY(userMayOpen(QStringLiteral("frmTUser")));

        // A new password replaces the old one.
        clickButton(&form, "cmdEdit");
        // All four boxes are filled. The same new text in both password boxes replaces the stored
        // hash.
        fillTextBoxes(&form, {QStringLiteral("7"), typed[1], QStringLiteral("new"), QStringLiteral("new")});
        clickButton(&form, "cmdSave");
        QVERIFY(passwordMatches(stored(7).hash, QStringLiteral("new")));
        QVERIFY(recorder.messages.isEmpty());

        // A new user, shown after one with every flag, starts with no right at all.
        QVERIFY(flagBox(&form, 0)->isChecked());
        clickButton(&form, "cmdNew");
        for (int i = 0; i < 6; ++i)
            QVERIFY2(!flagBox(&form, i)->isChecked(), qPrintable(QString::number(i)));
        for (const CatalogueEntry &e : catalogueEntries())
            QVERIFY2(!commandBox(&form, e.code)->isChecked(), qPrintable(e.name));
        for (int i = 0; i < 4; ++i)
            QVERIFY(textBoxAt(&form, i)->text().isEmpty());
    }

    // Each case types four boxes and expects exactly one prompt, plus the index of the box that
    // gets focus. Every case runs on both engines. The trailing-space case shows the two passwords
    // are compared untrimmed. Code 5 clashes with the user that addManager adds.
    void refusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("existing"); // edit user 5 instead of adding one
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        struct Case
        {
            const char *name;
            bool existing;
            QStringList typed;
            QString message;
            int focus;
        };
        const QString name = QStringLiteral("كاربر");
        const QString mismatch = QStringLiteral("تكرار كلمه عبور با كلمه عبور يكسان نيست، دوباره سعي كنيد");
        const Case cases[] = {
            {"repetition with a trailing space",
             false,
             {QStringLiteral("8"), name, QStringLiteral("abc"), QStringLiteral("abc ")},
             mismatch,
             3},
            {"password without repetition, existing user",
             true,
             {QStringLiteral("5"), name, QStringLiteral("abc"), QString()},
             mismatch,
             3},
            {"duplicate code",
             false,
             {QStringLiteral("5"), name, QStringLiteral("x"), QStringLiteral("x")},
             QStringLiteral("اين كد كاربر قبلاً تعريف شده است، كد ديگري وارد كنيد"),
             0},
            {"new user without password",
             false,
             {QStringLiteral("8"), name, QString(), QString()},
             QStringLiteral("لطفاً اطلاعات را كامل كنيد"),
             2},
            {"code 0",
             false,
             {QStringLiteral("0"), name, QStringLiteral("x"), QStringLiteral("x")},
             QStringLiteral("مقدار ورودي شما كمتر از حد مجاز است"),
             0},
            {"no name",
             false,
             {QStringLiteral("8"), QString(), QStringLiteral("x"), QStringLiteral("x")},
             QStringLiteral("لطفاً اطلاعات را كامل كنيد"),
             1},
        };
        for (const char *engine : {"sqlite", "psql"})
            for (const Case &c : cases)
                QTest::addRow("%s, %s", engine, c.name)
                    << QString::fromLatin1(engine) << c.existing << c.typed << c.message << c.focus;
    }
    void refusals()
    {
        QFETCH(QString, engine);
        QFETCH(bool, existing);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(int, focus);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        Session::fullRights = true; // the administrator
        // User 5 exists in every case. It is the row the existing cases edit and the code the
        // duplicate case clashes with.
        QVERIFY(addManager());
        const StoredUser before = stored(5);
        MessageRecorder recorder;
        UsersForm form;
        QVERIFY(showActive(&form));

        // The form opens on user 5, as deleteOnlyUser shows, so cmdEdit edits that row.
        clickButton(&form, existing ? "cmdEdit" : "cmdNew");
        fillTextBoxes(&form, typed);
        clickButton(&form, "cmdSave");
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].prompt, message);
        // After a refusal the form stays in editing, with focus on the faulty box and every box
        // keeping its typed text. User 5's row, hash and Pass stay as they were.
        QVERIFY(form.isEditing());
        QCOMPARE(QApplication::focusWidget(), textBoxAt(&form, focus));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(textBoxAt(&form, i)->text(), typed[i]);
        QCOMPARE(userRows(), 1);
        const StoredUser after = stored(5);
        QCOMPARE(after.hash, before.hash);
        QCOMPARE(after.pass, before.pass);
    }

    void deleteOnlyUser_data() { addEngineRows(); }
    void deleteOnlyUser()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        Session::fullRights = true; // the administrator
        QVERIFY(addManager());
        MessageRecorder recorder;
        UsersForm form;
        // Showing the form loads the only user into the boxes: code 5 with right 103 checked.
        form.show();
        QCOMPARE(textBoxAt(&form, 0)->text(), QStringLiteral("5"));
        QVERIFY(commandBox(&form, 103)->isChecked());

        // The prompt names code 5, and answer 7 leaves the row in place.
        recorder.answers = {7}; // "no" keeps the user
        clickButton(&form, "cmdDelete");
        QCOMPARE(recorder.messages.value(0).prompt, QStringLiteral("آيا مايل به حذف 5 هستيد؟"));
        QCOMPARE(userRows(), 1);

        // With the answer list used up, the second delete goes ahead, as the count of 0 shows.
        clickButton(&form, "cmdDelete");
        QCOMPARE(userRows(), 0);
        auto *grid = form.findChild<QTableView *>(QStringLiteral("MSH"));
        // The grid, the boxes, right 103 and form.code() all return to empty or 0.
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(textBoxAt(&form, 0)->text().isEmpty() && textBoxAt(&form, 1)->text().isEmpty());
        QVERIFY(!commandBox(&form, 103)->isChecked());
        QCOMPARE(form.code(), 0);
        // Nothing left to edit or delete.
        clickButton(&form, "cmdEdit");
        QVERIFY(!form.isEditing());
    }
};

QTEST_MAIN(tst_users)
#include "tst_users.moc"
