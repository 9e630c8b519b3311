// The incoming and outgoing letter windows: a letter typed in, saved and opened again field
// for field on both engines, the save checks in their order, the extra fields on and off, the
// proposals another workstation took meanwhile, a failure part-way that leaves nothing, and the
// questions about dates and registry numbers.
#include "AttachmentListForm.h"
#include "AttachmentSet.h"
#include "CommandOpener.h"
#include "DataAccess.h"
#include "FormFramework.h"
#include "LetterForm.h"
#include "LetterStore.h"
#include "LookupField.h"
#include "MainWindow.h"
#include "ProgramSettings.h"
#include "ReadyDescriptionsForm.h"
#include "Rights.h"
#include "Session.h"
#include "SolarDateEdit.h"
#include "TestData.h"
#include "UiHooks.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Prompt the save checks are expected to show when a required text box or lookup is left empty;
// saveChecks compares the first recorded message with it word for word.
const QString Incomplete = QStringLiteral("لطفاً اطلاعات را كامل كنيد");
// Prompt expected when the code box is emptied. The "code empty" row clears both TxT_0 and TxT_1
// and still expects this prompt rather than Incomplete, so the code check must come before the
// number check.
const QString BelowMinimum = QStringLiteral("مقدار ورودي شما كمتر از حد مجاز است");

// Returns null when no descendant has that object name. fillRequired relies on that null to skip
// the received date, which only the incoming window has.
QWidget *field(QWidget *form, const QString &name)
{
    return form->findChild<QWidget *>(name);
}

// Null both for a missing name and for a widget that is not a LookupField; saveChecks uses this to
// tell lookups from text boxes in its list of fields to empty.
LookupField *lookupAt(QWidget *form, const QString &name)
{
    return qobject_cast<LookupField *>(field(form, name));
}

// Fills box TxT_<index> through typeText instead of setting the text directly, so the form
// receives edits the way it would from a user. The box is cleared first, so it ends up holding
// only the given text. A box that is neither a QLineEdit nor a QPlainTextEdit is left untouched.
void setBox(QWidget *form, int index, const QString &text)
{
    QWidget *w = field(form, QStringLiteral("TxT_%1").arg(index));
    // Focus comes first so that the Return key clicks below reach this box.
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->clear();
        typeText(e, text);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        p->clear();
        // A Return is sent only between pieces, never after the last one, so "دو برگ\nفتوكپي"
        // becomes two lines with no trailing newline. An empty text splits into a single empty
        // piece.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(p, Qt::Key_Return);
            typeText(p, lines.at(i));
        }
    }
}

// Any box that is not a QLineEdit is read as a QPlainTextEdit, such as the multi-line boxes setBox
// types into with Return keys.
QString boxText(QWidget *form, int index)
{
    QWidget *w = field(form, QStringLiteral("TxT_%1").arg(index));
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return qobject_cast<QPlainTextEdit *>(w)->toPlainText();
}

// Read, change, write: only the captions of the chosen kind (1 incoming, 2 outgoing) are replaced,
// so the other kind and the other settings keep their stored values. The tests call this before
// creating the form whose extra fields should follow the captions.
void setLabels(const ExtraFieldLabels &labels, int kind)
{
    ProgramSettings s;
    readProgramSettings(SqlContext::main(), s);
    (kind == 1 ? s.incoming : s.outgoing) = labels;
    QVERIFY(writeProgramSettings(SqlContext::main(), s));
}

// Every lookup of the form on row 1, the correspondent too, and the dates.
void fillRequired(LetterForm &form)
{
    // The definition supplies the number of lookups for each kind, so one routine fills both
    // windows.
    const LetterDefinition &def = form.definition();
    setBox(&form, 1, QStringLiteral("ن/۱۲"));
    // Id 1 is used for every lookup, and roundTrip later compares each saved ID_D_ column with 1.
    lookupAt(&form, QStringLiteral("Z_SH_0"))->setId(QStringLiteral("1"));
    // Only the first def.lookups.size() lists are set here; roundTrip sets the extra list
    // separately at def.extraLookupIndex().
    for (int i = 0; i < def.lookups.size(); ++i)
        lookupAt(&form, QStringLiteral("Z_Select_%1").arg(i))->setId(QStringLiteral("1"));
    // A letter date of 1405/02/10 falls before the received date of 1405/02/12, and both fall
    // before the fixed today of 1405/03/01. So none of the date questions in questionsBeforeSaving
    // is raised for a form filled this way.
    qobject_cast<SolarDateEdit *>(field(&form, QStringLiteral("Z_Date_0")))
        ->setText(QStringLiteral("1405/02/10"));
    // On the outgoing window there is no Z_Date_1; field returns null, the cast gives null, and
    // the step is skipped.
    if (auto *received = qobject_cast<SolarDateEdit *>(field(&form, QStringLiteral("Z_Date_1"))))
        received->setText(QStringLiteral("1405/02/12"));
}

// The column, table and key names from the definition are pasted into the SQL text; only the code
// is bound as a parameter.
QVariant column(const LetterDefinition &def, qint64 code, const QString &name)
{
    return queryValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(name, def.table, def.keyColumn),
                      {code});
}

// Counts every row of the kind's table. Each test starts from a fresh database, so this is the
// number of letters saved or inserted during that test.
int letterCount(const LetterDefinition &def)
{
    return queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.table)).toInt();
}

// Four data rows, each engine crossed with each kind, named for example "sqlite incoming" or "psql
// outgoing"; the tests read them back with QFETCH(engine) and QFETCH(kind).
void addKindEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("kind");
    for (const char *engine : {"sqlite", "psql"})
        for (int kind : {1, 2})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                QLatin1String(engine), kind == 1 ? QStringLiteral("incoming") : QStringLiteral("outgoing"))))
                << QString::fromLatin1(engine) << kind;
}

// A second connection to the test database: another workstation.
class OtherWorkstation
{
public:
    // Clones the main connection under the name "other", so statements run on a separate
    // connection, as they would from a second workstation.
    OtherWorkstation()
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(SqlContext::main().database(), QStringLiteral("other"));
        // Prepared as the program prepares its own: its SQL functions, which the search
        // index's triggers call, and SQLite's foreign keys.
        QString error;
        // Stays false unless the connection both opens and passes prepareConnection; the error
        // text is dropped, and the test only checks isOpen.
        m_ok = db.open() && SqlContext::main().dialect().prepareConnection(db, &error);
    }
    // The connection is fetched by name inside locals only, so no QSqlDatabase handle outlives the
    // object when its name is removed here.
    ~OtherWorkstation() { QSqlDatabase::removeDatabase(QStringLiteral("other")); }
    bool isOpen() const { return m_ok; }
    // Only success or failure is returned; the query's error is not kept.
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("other")));
        return q.exec(sql);
    }

private:
    bool m_ok = false;
};

} // namespace

// Each test opens a fresh database through open, and cleanup drops it after every data row, so no
// letters, settings or users carry over between rows.
class tst_letterform : public QObject
{
    Q_OBJECT

    bool open(const QString &engine)
    {
        // When the database cannot be opened, the current test fails with the reason. Otherwise
        // the session gets full rights and a fixed today, and the result is that of seedLookups.
        QString why;
        if (!openTestDatabase(engine, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        Session::fullRights = true;
        // The date questions compare against this value: in the "received in the future" row,
        // 1406/02/12 falls after 1405/03/01.
        Session::today = QStringLiteral("1405/03/01");
        return seedLookups();
    }

private slots:
    // Runs once, before any test: it sets up the widget environment and loads the catalogue.
    void initTestCase()
    {
        initWidgetTestEnvironment();
        loadCatalogue();
    }
    // Runs after every data row and undoes what open and the tests changed in the session.
    void cleanup()
    {
        resetCurrentUser();
        Session::fullRights = false;
        dropTestDatabase();
    }

    void roundTrip_data() { addKindEngineRows(); }
    void roundTrip()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QVERIFY(open(engine));
        // All three captions are given, so both extra texts and the extra list are shown and their
        // values are stored.
        setLabels({QStringLiteral("شماره قرارداد"), QStringLiteral("مبلغ"), QStringLiteral("پروژه")}, kind);
        // The saved row's Code_U is later expected to be 7.
        CurrentUser::code = 7;
        MessageRecorder recorder;
        const LetterDefinition &def = letterDefinition(kind);

        LetterForm form(kind);
        // Record 0 is a new letter. On an empty table the form proposes code 1 and registry number
        // 1 and puts the focus on the code box, as the checks below require.
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        QCOMPARE(form.objectName(), def.formName);
        QCOMPARE(form.windowTitle(), def.caption);
        QVERIFY(form.isEditing());
        QCOMPARE(boxText(&form, 0), QStringLiteral("1"));
        QCOMPARE(boxText(&form, def.registryBox), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), field(&form, QStringLiteral("TxT_0")));
        QCOMPARE(child<QLabel>(&form, "XLBL_0")->text(), labelText(QStringLiteral("شماره قرارداد")));

        // fillRequired sets box 1; the code is then overwritten with 25, the key under which every
        // column is read back.
        fillRequired(form);
        setBox(&form, 0, QStringLiteral("25"));
        // Indexed by box number. Entry 0 is unused because the code was already typed. Box 5 holds
        // a number, box 6 two lines, and boxes 8 and 9 the two extra texts.
        const QStringList texts{QString(),
                                QStringLiteral("ن/۱۲"),
                                QStringLiteral("۴۰۵"),
                                QStringLiteral("پ-۳"),
                                QStringLiteral("ع-۹"),
                                QStringLiteral("3"),
                                QStringLiteral("دو برگ\nفتوكپي"),
                                QStringLiteral("درخواست بودجه"),
                                QStringLiteral("ق-۷۷"),
                                QStringLiteral("۱۲۰۰")};
        for (int i = 1; i < texts.size(); ++i)
            setBox(&form, i, texts.at(i));
        lookupAt(&form, QStringLiteral("Z_Select_%1").arg(def.extraLookupIndex()))
            ->setId(QStringLiteral("1"));
        // Ctrl+S is sent to whatever has the focus. QTRY_VERIFY2 waits for the save and, if it
        // fails, prints the first recorded prompt.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY2(!form.isEditing(), qPrintable(recorder.messages.value(0).prompt));
        QVERIFY(recorder.messages.isEmpty());
        QVERIFY(form.dataChanged());

        QCOMPARE(letterCount(def), 1);
        // Each text column is compared with the box it comes from: numeric columns as integers
        // (box 5 "3" becomes 3), the others as exact strings, including the two-line text.
        for (const LetterTextColumn &t : def.texts) {
            const QVariant v = column(def, 25, t.column);
            if (t.numeric)
                QCOMPARE(v.toInt(), texts.at(t.box).toInt());
            else
                QCOMPARE(v.toString(), texts.at(t.box));
        }
        QCOMPARE(column(def, 25, def.extraText1Column).toString(), texts.at(8));
        QCOMPARE(column(def, 25, def.extraText2Column).toString(), texts.at(9));
        QCOMPARE(column(def, 25, QStringLiteral("ID_D_") + def.extraLookupWord).toInt(), 1);
        QCOMPARE(column(def, 25, def.letterDateColumn).toString(), QStringLiteral("1405/02/10"));
        // Only the incoming kind stores a received date.
        if (kind == 1)
            QCOMPARE(column(def, 25, def.receivedDateColumn).toString(), QStringLiteral("1405/02/12"));
        QCOMPARE(column(def, 25, QStringLiteral("ID_D_Sazman")).toInt(), 1);
        for (const LetterLookupColumn &l : def.lookups)
            QCOMPARE(column(def, 25, QStringLiteral("ID_D_") + l.word).toInt(), 1);
        QCOMPARE(column(def, 25, QStringLiteral("BGN")).toInt(), 1);
        QCOMPARE(column(def, 25, QStringLiteral("Code_U")).toInt(), 7);

        // Opened again, the letter is ready for editing with every field as saved.
        LetterForm again(kind);
        // openLetter returns false for a code it cannot find; here letter 25 was just saved.
        QVERIFY(again.openLetter(25));
        QVERIFY(again.isEditing());
        // fieldValues of both forms must match, which shows that loading restores everything the
        // save wrote.
        QCOMPARE(fieldValues(&again), fieldValues(&form));

        // New after a save proposes the following code, and the following registry number.
        clickButton(&form, "cmdNew");
        QCOMPARE(boxText(&form, 0), QStringLiteral("26"));
        // Code 25 + 1 gives 26. The incoming registry box (box 2) held "۴۰۵", so the next number
        // is 406. The outgoing registry box is box 1, which held "ن/۱۲", not a whole number, so
        // the proposal stays 1.
        QCOMPARE(boxText(&form, def.registryBox), kind == 1 ? QStringLiteral("406") : QStringLiteral("1"));
    }

    // The first failing check wins: its message, and the focus on its field.
    void saveChecks_data()
    {
        // Each row gives the fields to empty after a full fill, the single prompt expected, and
        // the field that must end up with the focus. Pairing two empty fields shows which check
        // comes first.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("code empty") << 1 << QStringList{QStringLiteral("TxT_0"), QStringLiteral("TxT_1")}
                                    << BelowMinimum << QStringLiteral("TxT_0");
        QTest::newRow("number empty") << 1 << QStringList{QStringLiteral("TxT_1"), QStringLiteral("Z_SH_0")}
                                      << Incomplete << QStringLiteral("TxT_1");
        QTest::newRow("sender empty")
            << 1 << QStringList{QStringLiteral("Z_SH_0"), QStringLiteral("Z_Select_0")} << Incomplete
            << QStringLiteral("Z_SH_0");
        // Z_Select_5 and Z_Select_2 are both emptied, and the focus goes to Z_Select_2: the
        // lower-numbered lookup is reported.
        QTest::newRow("lowest lookup wins")
            << 1 << QStringList{QStringLiteral("Z_Select_5"), QStringLiteral("Z_Select_2")} << Incomplete
            << QStringLiteral("Z_Select_2");
        // The outgoing window also refuses an empty correspondent Z_SH_0.
        QTest::newRow("receiver required")
            << 2 << QStringList{QStringLiteral("Z_SH_0")} << Incomplete << QStringLiteral("Z_SH_0");
        QTest::newRow("signatory") << 2 << QStringList{QStringLiteral("Z_Select_9")} << Incomplete
                                   << QStringLiteral("Z_Select_9");
        // saveChecks gives a caption only to the extra list, so this row expects the shown list
        // Z_Select_11 to be required.
        QTest::newRow("extra list with a caption")
            << 2 << QStringList{QStringLiteral("Z_Select_11")} << Incomplete << QStringLiteral("Z_Select_11");
    }
    void saveChecks()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, emptied);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        QVERIFY(open(QStringLiteral("sqlite")));
        // Only the third caption is set, so of the extra fields only the list is shown.
        setLabels({QString(), QString(), QStringLiteral("پروژه")}, kind);
        LetterForm form(kind);
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        fillRequired(form);
        setBox(&form, 8, QStringLiteral("x"));
        // Lookups are cleared. Any other name is a TxT_ box whose number follows the
        // four-character prefix, e.g. "TxT_1" gives box 1.
        for (const QString &name : emptied) {
            if (auto *lookup = lookupAt(&form, name))
                lookup->clear();
            else
                setBox(&form, name.mid(4).toInt(), QString());
        }
        // Created after the fill, so only what the save shows is recorded.
        MessageRecorder recorder;
        clickButton(&form, "cmdSave");
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.constFirst().prompt, message);
        // The prompt carries the form's caption as its title.
        QCOMPARE(recorder.messages.constFirst().title, form.windowTitle());
        QWidget *expected = field(&form, focused);
        // The focus may land on a child of the field, such as a lookup's inner editor, so a
        // descendant is accepted too. On failure the focused widget's name and its parent's name
        // are printed.
        QVERIFY2(QApplication::focusWidget() == expected ||
                     expected->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget()
                                ? QApplication::focusWidget()->objectName() + QLatin1Char('/') +
                                      QApplication::focusWidget()->parentWidget()->objectName()
                                : QStringLiteral("none")));
        QVERIFY(form.isEditing());
        // A refused save writes nothing to the table.
        QCOMPARE(letterCount(form.definition()), 0);
    }

    // A field without a caption is not shown and stores nothing, whatever it holds.
    void extraFields_data()
    {
        // Each row gives the kind and the three captions (text 1, text 2, list); an empty caption
        // turns that field off.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("incoming, all on")
            << 1 << QStringList{QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("ج")};
        QTest::newRow("incoming, all off") << 1 << QStringList{QString(), QString(), QString()};
        QTest::newRow("outgoing, second text only")
            << 2 << QStringList{QString(), QStringLiteral("ب"), QString()};
        QTest::newRow("outgoing, list only") << 2 << QStringList{QString(), QString(), QStringLiteral("ج")};
    }
    void extraFields()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, labels);
        QVERIFY(open(QStringLiteral("sqlite")));
        setLabels({labels.at(0), labels.at(1), labels.at(2)}, kind);
        MessageRecorder recorder;
        LetterForm form(kind);
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        const LetterDefinition &def = form.definition();
        // TxT_8 and TxT_9 are shown exactly when their caption is not empty.
        QCOMPARE(field(&form, QStringLiteral("TxT_8"))->isVisible(), !labels.at(0).isEmpty());
        QCOMPARE(field(&form, QStringLiteral("TxT_9"))->isVisible(), !labels.at(1).isEmpty());
        auto *list = lookupAt(&form, QStringLiteral("Z_Select_%1").arg(def.extraLookupIndex()));
        QCOMPARE(list->isVisible(), !labels.at(2).isEmpty());
        fillRequired(form);
        // Values typed before the captions were taken away must not reach the row.
        qobject_cast<QLineEdit *>(field(&form, QStringLiteral("TxT_8")))->setText(QStringLiteral("یک"));
        qobject_cast<QLineEdit *>(field(&form, QStringLiteral("TxT_9")))->setText(QStringLiteral("دو"));
        list->setId(QStringLiteral("1"));
        clickButton(&form, "cmdSave");
        QVERIFY2(!form.isEditing(), qPrintable(recorder.messages.value(0).prompt));
        // The code is read from box 0 after the save, rather than assumed, because the save may
        // have moved it.
        const qint64 code = boxText(&form, 0).toLongLong();
        // A field without a caption is expected to come back empty even though it held "یک".
        QCOMPARE(column(def, code, def.extraText1Column).toString(),
                 labels.at(0).isEmpty() ? QString() : QStringLiteral("یک"));
        QCOMPARE(column(def, code, def.extraText2Column).toString(),
                 labels.at(1).isEmpty() ? QString() : QStringLiteral("دو"));
        const QVariant listValue = column(def, code, QStringLiteral("ID_D_") + def.extraLookupWord);
        // With no caption, the list column may read back as a null or an invalid variant, and both
        // count as nothing stored.
        if (labels.at(2).isEmpty())
            QVERIFY(listValue.isNull() || !listValue.isValid());
        else
            QCOMPARE(listValue.toInt(), 1);
    }

    // Another workstation saved a letter after New proposed its numbers: a kept proposal moves
    // on to the next free one and says so once; a typed code that is taken is refused.
    // The next registry number is one above the greatest whole number, whatever digits it was
    // typed in; other texts, signs and numbers too long to be one are passed over. The greatest
    // is read from the index of the numbers' values, not from every letter.
    void registryNumberProposal_data() { addKindEngineRows(); }
    void registryNumberProposal()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QVERIFY(open(engine));
        const LetterDefinition &def = letterDefinition(kind);
        // With no letters at all, the proposal is 1.
        QCOMPARE(proposedRegistryNumber(SqlContext::main(), def), QStringLiteral("1"));
        // Worked through the rule. "12" counts as 12, and "00077" as 77. "12/ب" is text, "+900"
        // and "-950" carry signs, and the 16-digit value is too long, so all three kinds are
        // passed over. One row is NULL. "۴۰۵" counts as 405, the greatest, so the proposal becomes
        // 406.
        const QStringList numbers = {QStringLiteral("12"),
                                     QStringLiteral("12/ب"),
                                     QStringLiteral("+900"),
                                     QStringLiteral("-950"),
                                     QStringLiteral("1234567890123456"),
                                     QStringLiteral("00077"),
                                     QString(),
                                     QStringLiteral("۴۰۵")};
        // Every lookup column is given id 1, and outgoing letters need three more lookups than
        // incoming ones.
        const QString insert =
            kind == 1
                ? QStringLiteral("INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Num_Vr, Date_Vr, ID_D_Sazman, "
                                 "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, "
                                 "ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, BGN) "
                                 "VALUES (?, 'x', ?, '1405/01/01', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)")
                : QStringLiteral("INSERT INTO D_Sadere (Code_Sr, Num_Sr, Date_Sr, ID_D_Sazman, ID_D_Shive, "
                                 "ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, "
                                 "ID_D_Vahed, ID_D_Poshe, ID_D_Eghdam, ID_D_Emza, ID_D_Paraf, BGN) "
                                 "VALUES (?, ?, '1405/01/01', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
        // Keys run 1 to 8, and the empty entry is stored as NULL rather than as an empty string.
        for (int i = 0; i < numbers.size(); ++i)
            QVERIFY(
                execCommand(insert, {i + 1, numbers.at(i).isEmpty() ? QVariant() : QVariant(numbers.at(i))}));
        QCOMPARE(proposedRegistryNumber(SqlContext::main(), def), QStringLiteral("406"));
        // "٩٠٠" counts as 900, raising the proposal to 901; 899 is lower and changes nothing.
        QVERIFY(execCommand(insert, {20, QStringLiteral("٩٠٠")}));
        QVERIFY(execCommand(insert, {21, QStringLiteral("899")}));
        QCOMPARE(proposedRegistryNumber(SqlContext::main(), def), QStringLiteral("901"));

        // PostgreSQL's EXPLAIN returns the plan in column 0. SQLite's EXPLAIN QUERY PLAN puts the
        // step text in column 3. The joined plan must name the index IX_<table>_<registry
        // column>_Value.
        const bool pg = engine == QLatin1String("psql");
        QSqlQuery plan(SqlContext::main().database());
        QVERIFY(plan.exec((pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                          registryNumberMaxStatement(SqlContext::main(), def)));
        QString text;
        while (plan.next())
            text += plan.value(pg ? 0 : 3).toString() + QLatin1Char('\n');
        QVERIFY2(text.contains(QStringLiteral("IX_%1_%2_Value").arg(def.table, def.registryColumn),
                               Qt::CaseInsensitive),
                 qPrintable(text));
    }

    void proposalsTakenMeanwhile_data() { addKindEngineRows(); }
    void proposalsTakenMeanwhile()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QVERIFY(open(engine));
        const LetterDefinition &def = letterDefinition(kind);
        LetterForm form(kind);
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        // The outgoing registry number is box 1 and the incoming one is box 2; typing "1" into it
        // keeps the proposed number.
        fillRequired(form);
        if (kind == 2) // the outgoing number box is the registry number: keep the proposal
            setBox(&form, 1, QStringLiteral("1"));
        else
            setBox(&form, 2, QStringLiteral("1"));
        {
            OtherWorkstation other;
            QVERIFY(other.isOpen());
            // The other workstation takes code 1 and registry number 1, exactly what the form
            // proposed.
            const QString sql =
                kind == 1
                    ? QStringLiteral(
                          "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Num_Vr, Date_Vr, ID_D_Sazman, "
                          "ID_D_Shive, "
                          "ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, "
                          "ID_D_Poshe, BGN) VALUES (1, 'x', '1', '1405/01/01', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)")
                    : QStringLiteral(
                          "INSERT INTO D_Sadere (Code_Sr, Num_Sr, Date_Sr, ID_D_Sazman, ID_D_Shive, "
                          "ID_D_Noe, "
                          "ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, "
                          "ID_D_Eghdam, ID_D_Emza, ID_D_Paraf, BGN) "
                          "VALUES (1, '1', '1404/01/01', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
            QVERIFY(other.exec(sql));
        }
        MessageRecorder recorder;
        clickButton(&form, "cmdSave");
        // The save goes through under code 2 with registry number 2, and a single prompt names
        // both numbers.
        QVERIFY(!form.isEditing());
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.constFirst().prompt.contains(QStringLiteral("با كد 2 ذخيره شد")));
        QVERIFY(recorder.messages.constFirst().prompt.contains(QStringLiteral("شماره دفتري اين نامه 2")));
        QCOMPARE(boxText(&form, 0), QStringLiteral("2"));
        QCOMPARE(column(def, 2, def.registryColumn).toString(), QStringLiteral("2"));

        // A typed code that is taken: refused, typed values kept, nothing written.
        clickButton(&form, "cmdNew");
        fillRequired(form);
        setBox(&form, 0, QStringLiteral("1"));
        setBox(&form, 7, QStringLiteral("خلاصه"));
        recorder.clear();
        clickButton(&form, "cmdSave");
        QVERIFY(form.isEditing());
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.constFirst().prompt, QStringLiteral("اين كد تكراري است"));
        QCOMPARE(boxText(&form, 7), QStringLiteral("خلاصه"));
        // Still 2: the other workstation's letter and the one saved above.
        QCOMPARE(letterCount(def), 2);
    }

    // A lookup row deleted by another workstation after the field showed its name: the save
    // fails in the database, leaves nothing behind and keeps the form as it was.
    void failurePartWayLeavesNothing_data() { addKindEngineRows(); }
    void failurePartWayLeavesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QVERIFY(open(engine));
        const LetterDefinition &def = letterDefinition(kind);
        // Row 2 is added so the form can show it; it is then deleted before the save, so the write
        // fails in the database after the form's own checks have passed.
        QVERIFY(execCommand(
            QStringLiteral("INSERT INTO Ds_Poshe (ID_D_Poshe, Name_D_Poshe) VALUES (2, 'قفسه')")));
        LetterForm form(kind);
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        fillRequired(form);
        lookupAt(&form, QStringLiteral("Z_Select_7"))->setId(QStringLiteral("2"));
        QVERIFY(execCommand(QStringLiteral("DELETE FROM Ds_Poshe WHERE ID_D_Poshe = 2")));
        // Snapshot of every field, compared after the failed save.
        const QStringList before = fieldValues(&form);
        MessageRecorder recorder;
        clickButton(&form, "cmdSave");
        QVERIFY(form.isEditing());
        QCOMPARE(fieldValues(&form), before);
        QCOMPARE(letterCount(def), 0);
        // The failure may show up either as a message box or as an error headline.
        QVERIFY(!recorder.messages.isEmpty() || !recorder.errorHeadlines.isEmpty());
        // The connection is usable again: the same letter saves once the row is back.
        QVERIFY(execCommand(
            QStringLiteral("INSERT INTO Ds_Poshe (ID_D_Poshe, Name_D_Poshe) VALUES (2, 'قفسه')")));
        clickButton(&form, "cmdSave");
        QVERIFY(!form.isEditing());
        QCOMPARE(letterCount(def), 1);
    }

    // The questions before a save: "no" keeps the form editing with the focus on the field.
    void questionsBeforeSaving_data()
    {
        // Each row gives the two dates, the registry number to type (empty means 500), a piece of
        // the expected question, and the field that should get the focus afterwards.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("letterDate");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("asked"); // part of the question, empty: none
        QTest::addColumn<QString>("focused");
        // The letter date 1405/02/20 is after the received date 1405/02/12, so the question is
        // asked and the focus goes to the letter date.
        QTest::newRow("letter after its receipt")
            << 1 << QStringLiteral("1405/02/20") << QStringLiteral("1405/02/12") << QString()
            << QStringLiteral("بعد از تاريخ دريافت") << QStringLiteral("Z_Date_0");
        QTest::newRow("received in the future")
            << 1 << QStringLiteral("1405/02/20") << QStringLiteral("1406/02/12") << QString()
            << QStringLiteral("تاريخ دريافت نامه بعد از امروز") << QStringLiteral("Z_Date_1");
        QTest::newRow("outgoing in the future")
            << 2 << QStringLiteral("1415/02/20") << QString() << QString()
            << QStringLiteral("تاريخ نامه بعد از امروز") << QStringLiteral("Z_Date_0");
        // 77 is already the registry number of letter 90, dated 1405/01/05, and this letter is
        // also of 1405, so the question is asked with the focus on the incoming registry box
        // TxT_2.
        QTest::newRow("registry number of the same year")
            << 1 << QStringLiteral("1405/01/20") << QStringLiteral("1405/02/12") << QStringLiteral("77")
            << QStringLiteral("شماره دفتري 77 در سال 1405") << QStringLiteral("TxT_2");
        // The same 77 in 1404 belongs to another year, so the save goes through without a
        // question.
        QTest::newRow("registry number of another year")
            << 1 << QStringLiteral("1404/01/20") << QStringLiteral("1404/02/12") << QStringLiteral("77")
            << QString() << QString();
        // On the outgoing window the registry number is in TxT_1.
        QTest::newRow("outgoing registry number")
            << 2 << QStringLiteral("1405/01/20") << QString() << QStringLiteral("77")
            << QStringLiteral("شماره دفتري 77") << QStringLiteral("TxT_1");
        QTest::newRow("nothing to ask") << 1 << QStringLiteral("1405/02/01") << QStringLiteral("1405/02/12")
                                        << QString() << QString() << QString();
    }
    void questionsBeforeSaving()
    {
        QFETCH(int, kind);
        QFETCH(QString, letterDate);
        QFETCH(QString, received);
        QFETCH(QString, registry);
        QFETCH(QString, asked);
        QFETCH(QString, focused);
        QVERIFY(open(QStringLiteral("sqlite")));
        const LetterDefinition &def = letterDefinition(kind);
        // A letter of 1405 carrying registry number 77.
        QVERIFY(execCommand(
            QStringLiteral(
                "INSERT INTO %1 (%2, %3, %4, ID_D_Sazman, ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, "
                "ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, BGN%5) "
                "VALUES (90, '77', '1405/01/05', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1%6)")
                .arg(def.table, def.keyColumn, def.registryColumn, registryYearColumn(def),
                     kind == 2 ? QStringLiteral(", ID_D_Eghdam, ID_D_Emza, ID_D_Paraf") : QString(),
                     kind == 2 ? QStringLiteral(", 1, 1, 1") : QString())));
        LetterForm form(kind);
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        fillRequired(form);
        // Without a number in the row, 500 is typed, which clashes with no stored letter.
        setBox(&form, def.registryBox, registry.isEmpty() ? QStringLiteral("500") : registry);
        if (kind == 1)
            setBox(&form, 1, QStringLiteral("ن-۱"));
        qobject_cast<SolarDateEdit *>(field(&form, QStringLiteral("Z_Date_0")))->setText(letterDate);
        if (kind == 1)
            qobject_cast<SolarDateEdit *>(field(&form, QStringLiteral("Z_Date_1")))->setText(received);
        MessageRecorder recorder;
        // The answer given to the first question; with it the save must stop and the form must
        // stay editing.
        recorder.answers = {7};
        clickButton(&form, "cmdSave");
        // No question expected: the save must complete without any message.
        if (asked.isEmpty()) {
            QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));
            QVERIFY(!form.isEditing());
            return;
        }
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY2(recorder.messages.constFirst().prompt.contains(asked),
                 qPrintable(recorder.messages.constFirst().prompt));
        QVERIFY(form.isEditing());
        QWidget *expected = field(&form, focused);
        QVERIFY2(QApplication::focusWidget() == expected ||
                     expected->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget()
                                ? QApplication::focusWidget()->objectName() + QLatin1Char('/') +
                                      QApplication::focusWidget()->parentWidget()->objectName()
                                : QStringLiteral("none")));
        // Only the seeded letter 90 exists after the refused save.
        QCOMPARE(letterCount(def), 1);
        // "Yes" saves.
        recorder.clear();
        // With this answer the same save goes through and adds the second row.
        recorder.answers = {6};
        clickButton(&form, "cmdSave");
        QVERIFY(!form.isEditing());
        QCOMPARE(letterCount(def), 2);
    }

    // Opening a letter that another workstation deleted says so and opens no window; one
    // deleted while it was open is saved again rather than lost.
    void deletedElsewhere_data() { addEngineRows(); }
    void deletedElsewhere()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        // Letter 5 exists, but letter 6 is never added, so showLetterWindow returns false and
        // shows a single prompt.
        QVERIFY(addIncomingLetter(5));
        MessageRecorder recorder;
        QVERIFY(!showLetterWindow(1, 6, nullptr));
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.constFirst().prompt.contains(QStringLiteral("پيدا نشد")));

        LetterForm form(1);
        QVERIFY(form.openLetter(5));
        QVERIFY(showActive(&form));
        setBox(&form, 7, QStringLiteral("بعد از حذف"));
        // The row is deleted behind the open form. The save still succeeds, and the summary from
        // box 7 is found in Matn under code 5.
        QVERIFY(execCommand(QStringLiteral("DELETE FROM D_Varede WHERE Code_Vr = 5")));
        recorder.clear();
        clickButton(&form, "cmdSave");
        QVERIFY(!form.isEditing());
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(column(letterDefinition(1), 5, QStringLiteral("Matn")).toString(),
                 QStringLiteral("بعد از حذف"));
    }

    // Changing the code of a saved letter moves the row: no copy stays under the old code.
    void codeChangeMovesTheLetter_data() { addEngineRows(); }
    void codeChangeMovesTheLetter()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        // Code 8 is taken before letter 5 is edited, so the first code change is refused.
        QVERIFY(addIncomingLetter(5));
        QVERIFY(addIncomingLetter(8));
        MessageRecorder recorder;
        LetterForm form(1);
        QVERIFY(form.openLetter(5));
        QVERIFY(showActive(&form));
        setBox(&form, 0, QStringLiteral("8"));
        clickButton(&form, "cmdSave");
        QVERIFY(form.isEditing()); // 8 is taken and was typed
        QCOMPARE(recorder.messages.value(0).prompt, QStringLiteral("اين كد تكراري است"));
        setBox(&form, 0, QStringLiteral("9"));
        recorder.clear();
        clickButton(&form, "cmdSave");
        QVERIFY2(!form.isEditing(), qPrintable(recorder.messages.value(0).prompt));
        // Between codes 5 and 9 exactly one row remains, and code 9 has a Num_N_Vr value, so the
        // row moved instead of being copied.
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM D_Varede WHERE Code_Vr IN (5, 9)")).toInt(),
                 1);
        QVERIFY(column(letterDefinition(1), 9, QStringLiteral("Num_N_Vr")).isValid());
    }

    // The form's attachment set through New, save, reopening, a code change, Cancel and the
    // close box, in both storage modes: rows and files exactly where they belong.
    void attachmentsTravelWithTheLetter_data()
    {
        // Each engine crossed with each storage mode: attachments as database rows only, or also
        // as files in the picture folder.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("inFolder");
        for (const char *engine : {"sqlite", "psql"})
            for (bool inFolder : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                    QLatin1String(engine), inFolder ? QStringLiteral("files") : QStringLiteral("rows"))))
                    << QString::fromLatin1(engine) << inFolder;
    }
    void attachmentsTravelWithTheLetter()
    {
        QFETCH(QString, engine);
        QFETCH(bool, inFolder);
        QVERIFY(open(engine));
        // A temporary picture folder is used. picturesInFolder decides whether saved attachments
        // also appear as files under Send/<code>.
        QTemporaryDir pictures;
        Session::pictureFolder = pictures.path();
        Session::picturesInFolder = inFolder;
        // A small PNG, built in memory, serves as every attachment.
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && page.save(&buffer, "PNG"));
        auto rowsOf = [](qint64 code) {
            return queryValue(QStringLiteral("SELECT COUNT(*) FROM D_V_PIC WHERE Code_Vr = ?"), {code})
                .toInt();
        };
        auto filesOf = [&](qint64 code) {
            return int(QDir(pictures.filePath(QStringLiteral("Send/%1").arg(code)))
                           .entryList({QStringLiteral("*.epd")}, QDir::Files)
                           .size());
        };
        // D_PIC_TMP must be empty once a letter is cancelled or its window closed.
        auto tempRows = [] { return queryValue(QStringLiteral("SELECT COUNT(*) FROM D_PIC_TMP")).toInt(); };

        MessageRecorder recorder;
        {
            LetterForm form(1);
            form.openOnRecord(0);
            QVERIFY(showActive(&form));
            QCOMPARE(form.attachmentButtonText(), QStringLiteral("ضمائم نامه ( 0 ) عدد"));
            fillRequired(form);
            // Three pages are added before the first save. They give three rows, and three files
            // only in folder mode.
            for (int i = 0; i < 3; ++i)
                QVERIFY(form.attachments().add(png, QStringLiteral("برگ %1").arg(i + 1)));
            clickButton(&form, "cmdSave");
            QVERIFY2(!form.isEditing(), qPrintable(recorder.messages.value(0).prompt));
            QCOMPARE(rowsOf(1), 3);
            QCOMPARE(filesOf(1), inFolder ? 3 : 0);
            // New drops the saved letter's set and starts an empty one.
            clickButton(&form, "cmdNew");
            QCOMPARE(form.attachmentButtonText(), QStringLiteral("ضمائم نامه ( 0 ) عدد"));
            QVERIFY(form.attachments().add(png, QStringLiteral("رها شده")));
            // Cancel throws the new letter's attachments away with it.
            recorder.answers = {6};
            clickButton(&form, "cmdCancel");
            QVERIFY(!form.isEditing());
            QCOMPARE(form.attachmentCount(), 0);
            QCOMPARE(tempRows(), 0);
        }

        // Opened again: three attachments; one deleted and the code changed, the rows and the
        // files move with the letter.
        {
            LetterForm form(1);
            QVERIFY(form.openLetter(1));
            QVERIFY(showActive(&form));
            QCOMPARE(form.attachmentButtonText(), QStringLiteral("ضمائم نامه ( 3 ) عدد"));
            // Removing one of the three leaves two, which must follow the letter from code 1 to
            // code 40.
            QVERIFY(form.attachments().remove(form.attachments().rows().constFirst().id));
            setBox(&form, 0, QStringLiteral("40"));
            recorder.clear();
            clickButton(&form, "cmdSave");
            QVERIFY2(!form.isEditing(), qPrintable(recorder.messages.value(0).prompt));
            QCOMPARE(rowsOf(1), 0);
            QCOMPARE(rowsOf(40), 2);
            QCOMPARE(filesOf(1), 0);
            QCOMPARE(filesOf(40), inFolder ? 2 : 0);
            QVERIFY(!QDir(pictures.filePath(QStringLiteral("Send/1"))).exists() || !inFolder ||
                    filesOf(1) == 0);
            // The close box does what Exit does.
            form.close();
            QVERIFY(!form.isVisible());
            QCOMPARE(tempRows(), 0);
        }

        // A failure after the letter row (a lookup gone) takes the attachment rows back too.
        {
            LetterForm form(1);
            QVERIFY(form.openLetter(40));
            QVERIFY(showActive(&form));
            // A third page is added, and then a lookup row vanishes behind the form, so the save
            // fails after writing the letter row.
            QVERIFY(form.attachments().add(png, QStringLiteral("سوم")));
            QVERIFY(execCommand(
                QStringLiteral("INSERT INTO Ds_Poshe (ID_D_Poshe, Name_D_Poshe) VALUES (2, 'قفسه')")));
            lookupAt(&form, QStringLiteral("Z_Select_7"))->setId(QStringLiteral("2"));
            QVERIFY(execCommand(QStringLiteral("DELETE FROM Ds_Poshe WHERE ID_D_Poshe = 2")));
            clickButton(&form, "cmdSave");
            QVERIFY(form.isEditing());
            // Still two rows and, in folder mode, two files at code 40, while the form itself
            // keeps all three attachments.
            QCOMPARE(rowsOf(40), 2);
            QCOMPARE(filesOf(40), inFolder ? 2 : 0);
            QCOMPARE(form.attachmentCount(), 3);
        }
        // The session's storage settings are reset so later tests use the default mode.
        Session::picturesInFolder = false;
        Session::pictureFolder.clear();
    }

    // The attachment button opens the list over the form's set: editable while the letter is
    // edited, read-only once it is saved (nothing added then could be kept), and the caption
    // follows what the list did.
    void attachmentButtonOpensTheList()
    {
        QVERIFY(open(QStringLiteral("sqlite")));
        QImage page(20, 20, QImage::Format_RGB32);
        page.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && page.save(&buffer, "PNG"));
        LetterForm form(1);
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        fillRequired(form);
        bool editable = false;
        {
            ModalScript script;
            // The callback runs on the list window opened by the click below; it records whether
            // cmdNew is enabled, adds two pages through the form's set, and leaves with cmdExit.
            script.next<AttachmentListForm>([&](AttachmentListForm *list) {
                editable = child<QPushButton>(list, "cmdNew")->isEnabled();
                QVERIFY(form.attachments().add(png, QStringLiteral("برگ")));
                QVERIFY(form.attachments().add(png, QStringLiteral("برگ ۲")));
                clickButton(list, "cmdExit");
            });
            clickButton(&form, "cmdPeyvast");
        }
        QVERIFY(editable);
        // The caption counts the two pages added while the list was open.
        QCOMPARE(form.attachmentButtonText(), QStringLiteral("ضمائم نامه ( 2 ) عدد"));
        MessageRecorder recorder;
        clickButton(&form, "cmdSave");
        QVERIFY(!form.isEditing());
        int listed = 0;
        {
            ModalScript script;
            // After the save, the list's cmdNew is expected to be disabled, and the list still
            // shows the two saved pages.
            script.next<AttachmentListForm>([&](AttachmentListForm *list) {
                editable = child<QPushButton>(list, "cmdNew")->isEnabled();
                listed = list->attachmentCount();
                clickButton(list, "cmdExit");
            });
            clickButton(&form, "cmdPeyvast");
        }
        QVERIFY(!editable);
        QCOMPARE(listed, 2);
    }

    // The summary of the real form: F4 adds the chosen phrase at its end, Enter in an empty
    // summary makes the phrase the summary, and Enter in a summary with text is a new line.
    void readyDescriptionsInTheSummary()
    {
        QVERIFY(open(QStringLiteral("sqlite")));
        // The single phrase begins with a space, and that space is what separates it from the
        // summary's text when F4 appends it.
        QVERIFY(execCommand(QStringLiteral("INSERT INTO D_Sharh (Sharh) VALUES (?)"),
                            {QStringLiteral(" جهت اقدام")}));
        LetterForm form(2);
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        auto *summary = qobject_cast<QPlainTextEdit *>(field(&form, QStringLiteral("TxT_7")));
        // Presses the given key in the summary. The scripted picker then chooses the first row of
        // its grid with Enter.
        auto pick = [&](int key) {
            ModalScript script;
            script.next<ReadyDescriptionsForm>([](ReadyDescriptionsForm *picker) {
                auto *grid = child<QTableView>(picker, "MSH");
                grid->setFocus();
                pressEnter(grid);
            });
            QTest::keyClick(summary, Qt::Key(key));
        };
        setBox(&form, 7, QStringLiteral("ارسال گزارش"));
        pick(Qt::Key_F4);
        // F4 appends the phrase, so "ارسال گزارش" followed by " جهت اقدام" gives the joined text.
        QCOMPARE(summary->toPlainText(), QStringLiteral("ارسال گزارش جهت اقدام"));
        summary->clear();
        pick(Qt::Key_Return);
        // Enter in an empty summary turns the chosen phrase, leading space included, into the
        // whole summary.
        QCOMPARE(summary->toPlainText(), QStringLiteral(" جهت اقدام"));
        QTest::keyClick(summary, Qt::Key_Return);
        // With text already present, Enter only adds a newline and opens no picker.
        QCOMPARE(summary->toPlainText(), QStringLiteral(" جهت اقدام\n"));
    }

    // F5 and F6 open the two windows from the main window.
    void menuOpensTheWindows_data()
    {
        // Each row gives a menu action's object name and the object name of the window it should
        // open.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("formName");
        QTest::newRow("F5") << QStringLiteral("Mnu_Varede_0") << QStringLiteral("frm_D_Varede");
        QTest::newRow("F6") << QStringLiteral("Mnu_Sadere_0") << QStringLiteral("frm_D_Sadere");
    }
    void menuOpensTheWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, formName);
        QVERIFY(open(QStringLiteral("sqlite")));
        MainWindow w;
        // The session's main form must point at this window while the menu action runs.
        Session::mainForm = &w;
        QString opened;
        QString code;
        {
            ModalScript script;
            // Records the window's name and its proposed code, then cancels the new letter and
            // exits, so the trigger call can return.
            script.next<LetterForm>([&](LetterForm *form) {
                opened = form->objectName();
                code = qobject_cast<QLineEdit *>(field(form, QStringLiteral("TxT_0")))->text();
                clickButton(form, "cmdCancel");
                clickButton(form, "cmdExit");
            });
            w.findChild<QAction *>(item)->trigger();
        }
        QCOMPARE(opened, formName);
        // On an empty table, the window opens with code 1 proposed.
        QCOMPARE(code, QStringLiteral("1"));
    }
};

// Supplies main(), which creates the application and runs every test slot of tst_letterform.
QTEST_MAIN(tst_letterform)
#include "tst_letterform.moc"
