// Lookup fields, the lookup picker and its add and edit dialogs, on both engines, driven by
// keys and clicks as a clerk would.
#include "AccountingValueDialog.h"
#include "AddressField.h"
#include "Connection.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "LookupModel.h"
#include "LookupPickerDialog.h"
#include "LookupValueDialog.h"
#include "PersianText.h"
#include "RecordLookupField.h"
#include "Rights.h"
#include "Session.h"
#include "TableLookupField.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <algorithm>

namespace {

// Every data function loops over these two engine names, so each scenario runs once on SQLite and
// once on PostgreSQL, and the row name starts with the engine.
const QStringList Engines = {QStringLiteral("sqlite"), QStringLiteral("psql")};

// The subject table, its key column and its title column; the fourth member is the condition list,
// empty here, so the whole table is the source. Compare the street source in addressField, which
// carries one equality condition.
const LookupSource Mozo{
    QStringLiteral("Ds_Mozo"), QStringLiteral("ID_D_Mozo"), QStringLiteral("Name_D_Mozo"), {}};

// Stored as typed: row 7 on an Arabic keyboard, the others on a Persian one.
const QList<QPair<int, QString>> MozoRows = {
    {1, QStringLiteral("نامه اداری")}, {2, QStringLiteral("کد پستی")},   {3, QStringLiteral("گزارش 'ویژه'")},
    {4, QStringLiteral("پرونده ۱۲")},  {5, QStringLiteral("تخفیف 50%")}, {6, QStringLiteral("a_b")},
    {7, QStringLiteral("كتاب عربي")},  {12, QStringLiteral("دوازده")},   {0, QStringLiteral("صفر")},
};

// Reads a title straight from the main connection instead of through the widgets, so a test can
// check what was really written. When no row has the code, the result is an empty string.
QString mozoTitle(qint64 code)
{
    return queryValue(QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = ?"), {code})
        .toString();
}

// Calls fetchMore until canFetchMore is false, so the list holds every matching code, not only the
// first page loaded. The codes come back in the model's row order.
QList<qint64> listedCodes(LookupModel *model)
{
    while (model->canFetchMore({}))
        model->fetchMore({});
    QList<qint64> codes;
    for (int r = 0; r < model->rowCount(); ++r)
        codes << model->codeAt(r);
    return codes;
}

// The current row's code, as the picker would hand it back.
qint64 currentCode(LookupPickerDialog &picker)
{
    // Every check of "which row is current" goes through this one helper.
    return picker.currentCode();
}

} // namespace

// QtTest runs these slots in the order they are declared. Each one runs once per row of its _data
// function, and init runs before every row.
class tst_lookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Rows carry the value written to the id property, as an int or a string, and the id and title
    // expected to be read back.
    void fieldResolvesCodes_data();
    void fieldResolvesCodes();
    // This test needs only the engine column.
    void fieldKeysAndList_data() { engineRows(); }
    void fieldKeysAndList();
    void escInLookupField_data();
    void escInLookupField();
    void archivedRecordHasNoTitle_data();
    void archivedRecordHasNoTitle();

    // Rows give where the text is typed, the text, and the codes the picker should list, in list
    // order.
    void pickerSearch_data();
    void pickerSearch();
    void pickerPersianOrder_data() { engineRows(); }
    void pickerPersianOrder();
    void typeAhead_data();
    void typeAhead();
    void typeAheadBeyondFirstPage_data() { engineRows(); }
    void typeAheadBeyondFirstPage();
    void nextPageAndJump_data();
    void nextPageAndJump();
    void pickerCommands_data();
    void pickerCommands();
    void deleteKeepsSearch_data() { engineRows(); }
    void deleteKeepsSearch();
    // Rows give the code and title typed into the add dialog, the message expected, and the code
    // expected to be saved, where 0 means nothing is saved.
    void addDialogChecks_data();
    void addDialogChecks();
    void addDialogProposalTakenMeanwhile_data() { engineRows(); }
    void addDialogProposalTakenMeanwhile();

    void addressField_data() { engineRows(); }
    void addressField();
    void accountingDialog_data();
    void accountingDialog();

private:
    // Rows "sqlite" and "psql", engine first so that each database opens once per test.
    static void engineRows();
    // Opens the engine's database of this run (created on first use).
    bool useEngine(const QString &engine, QString *why);
    // Replaces the whole of Ds_Mozo with MozoRows, so every test starts from the same nine rows
    // whatever an earlier row changed.
    void seed();

    // Names the engine whose database is open on the main connection, or is empty while a switch
    // is in progress or after one failed.
    QString m_engine;
    // Maps an engine name to the database created for it. A later switch back reopens that same
    // database instead of making another, and cleanupTestCase drops the psql one.
    QHash<QString, QString> m_databases;
};

// Adds only the engine column and its rows, for tests that take nothing else from their data.
void tst_lookup::engineRows()
{
    addEngineRows();
}

// The whole run uses right-to-left layout, so key and focus behaviour is checked in the direction
// the Persian screens use.
void tst_lookup::initTestCase()
{
    initWidgetTestEnvironment();
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

// Every right flag is set back to true before each row, so a row of pickerCommands that withdraws
// one right cannot affect the rows after it.
void tst_lookup::init()
{
    CurrentUser::flags.fill(true);
}

void tst_lookup::cleanupTestCase()
{
    // The main connection is closed before the drop, because PostgreSQL refuses to drop a database
    // that still has an open session.
    closeMainConnection();
    if (m_databases.contains(QStringLiteral("psql")))
        dropPsqlDatabase(m_databases.value(QStringLiteral("psql")));
}

// Takes the fast path when the same engine is already open. The first use of an engine creates its
// database and records the name that Session now holds. Any later use selects the engine again and
// reopens the stored database with the session's server and credentials.
bool tst_lookup::useEngine(const QString &engine, QString *why)
{
    if (engine == m_engine && SqlContext::main().database().isOpen())
        return true;
    // Clearing this first means a failed switch leaves no engine claimed, so the next call tries
    // again instead of taking the fast path onto a closed connection.
    m_engine.clear();
    if (!m_databases.contains(engine)) {
        if (!openTestDatabase(engine, why))
            return false;
        m_databases.insert(engine, Session::databaseName);
    } else {
        if (!selectEngine(engine, why))
            return false;
        Session::databaseName = m_databases.value(engine);
        // Any message raised while the connection reopens is collected by this recorder and goes
        // no further than this block.
        MessageRecorder quiet;
        if (!openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                                Session::sqlPassword, QStringLiteral("\\"), Session::databaseName)) {
            *why = QStringLiteral("reopening the test database failed");
            return false;
        }
    }
    // Set only after the open has succeeded.
    m_engine = engine;
    return true;
}

void tst_lookup::seed()
{
    // Deleting before inserting keeps the fixed codes, 0 among them, from clashing with rows left
    // by an earlier test.
    QVERIFY(execCommand(QStringLiteral("DELETE FROM Ds_Mozo")));
    for (const auto &[code, title] : MozoRows)
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                            {code, title}));
}

// Fetches the row's engine and switches to it. If that fails, REQUIRE gets the reason from
// useEngine. The inner braces keep why local to the macro.
#define USE_ENGINE()                                                                                         \
    QFETCH(QString, engine);                                                                                 \
    {                                                                                                        \
        QString why;                                                                                         \
        REQUIRE(useEngine(engine, &why), why);                                                               \
    }

// ------------------------------------------------------------------ lookup fields

void tst_lookup::fieldResolvesCodes_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    for (const QString &engine : Engines) {
        // Builds a row named "engine/case", for example "psql/known", and returns a pointer so the
        // columns can be streamed into it.
        auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name)));
        };
        *row("known") << engine << QVariant(12) << QStringLiteral("12") << QStringLiteral("دوازده");
        *row("known as Persian digits")
            << engine << QVariant(QStringLiteral("۱۲")) << QStringLiteral("12") << QStringLiteral("دوازده");
        *row("unknown keeps the code") << engine << QVariant(99) << QStringLiteral("99") << QString();
        *row("zero empties") << engine << QVariant(QStringLiteral("0")) << QString() << QString();
        *row("empty") << engine << QVariant(QString()) << QString() << QString();
        *row("key 0 row is never found")
            << engine << QVariant(QStringLiteral("00")) << QString() << QString();
    }
}

// Worked example: the string "۱۲" in Persian digits is read as code 12, so id reads "12" and the
// title is row 12's. Writing 99 keeps "99" with an empty title. "0", "00" and an empty value all
// leave both empty, even though seed stores a row with key 0.
void tst_lookup::fieldResolvesCodes()
{
    USE_ENGINE();
    QFETCH(QVariant, written);
    QFETCH(QString, code);
    QFETCH(QString, title);
    seed();
    TableLookupField field;
    field.setProperty("tableName", Mozo.table);
    field.setProperty("keyColumn", Mozo.keyColumn);
    field.setProperty("titleColumn", Mozo.titleColumn);
    // A title is set first, so the rows that expect an empty title prove that writing id replaces
    // the old title instead of keeping it.
    field.setProperty("Text", QStringLiteral("قبلی"));
    // setProperty returns true only when "id" is a declared property and the write is accepted.
    QVERIFY(field.setProperty("id", written));
    QCOMPARE(field.property("id").toString(), code);
    QCOMPARE(field.property("Text").toString(), title);
    // Both the "Text" and "text" property names must give the same title.
    QCOMPARE(field.property("text").toString(), title);
    // Called through the meta-object, so clear has to be an invokable method or a slot of the
    // field.
    QMetaObject::invokeMethod(&field, "clear");
    QVERIFY(field.id().isEmpty() && field.text().isEmpty());
}

void tst_lookup::fieldKeysAndList()
{
    USE_ENGINE();
    seed();
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *field = new TableLookupField(&window);
    // The caption starts with a colon, and every picker opened from this field must show it
    // without the colon; the counted wrapper checks that.
    field->setObjectName(QStringLiteral("Z_Select_0"));
    field->setCaption(QStringLiteral(":موضوع"));
    field->setTableName(Mozo.table);
    field->setKeyColumn(Mozo.keyColumn);
    field->setTitleColumn(Mozo.titleColumn);
    auto *next = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    QVERIFY(showActive(&window));
    // Counts entryDone, the signal the field emits each time an entry is finished and focus moves
    // on. Closing a picker without a choice must not emit it.
    QSignalSpy keyLost(field, &LookupField::entryDone);

    // Each picker that opens does what its step asks of it.
    int pickersShown = 0;
    // Wraps a step so that each picker opened is counted and its window title checked before the
    // step acts on it. ModalScript hands the modal pickers to the queued steps in order.
    auto counted = [&pickersShown](std::function<void(LookupPickerDialog *)> step) {
        return std::function<void(LookupPickerDialog *)>([&pickersShown, step](LookupPickerDialog *picker) {
            ++pickersShown;
            QCOMPARE(picker->windowTitle(), QStringLiteral("موضوع"));
            step(picker);
        });
    };
    const auto closeWithoutChoice = [](LookupPickerDialog *picker) {
        QTest::keyClick(picker->grid(), Qt::Key_Escape);
    };
    const auto pickByCode = [](LookupPickerDialog *picker) {
        // Typing a digit on the grid makes the row with that code current (see typeAhead), and
        // Enter chooses it.
        typeText(picker->grid(), QStringLiteral("2"));
        QTest::keyClick(picker->grid(), Qt::Key_Return);
    };
    ModalScript script;
    // Three pickers are expected in this order: closed, then picked, then closed. Fewer openings
    // leave pickersShown short of the counts checked below.
    script.next(counted(closeWithoutChoice)).next(counted(pickByCode)).next(counted(closeWithoutChoice));

    // Enter in an empty code box opens the list; closing it changes nothing.
    field->codeBox()->setFocus();
    // Enter on the empty code box is the first opening, and Escape closes it, so id stays empty
    // and entryDone is not emitted.
    QTest::keyClick(field->codeBox(), Qt::Key_Return);
    QCOMPARE(pickersShown, 1);
    QVERIFY(field->id().isEmpty());
    QCOMPARE(keyLost.count(), 0);

    // Enter after a code looks it up and moves on, opening nothing.
    typeText(field->codeBox(), QStringLiteral("12"));
    // With "12" in the box, Enter looks the code up directly. pickersShown stays at 1 and
    // entryDone fires once.
    QTest::keyClick(field->codeBox(), Qt::Key_Return);
    QCOMPARE(pickersShown, 1);
    QCOMPARE(keyLost.count(), 1);
    QCOMPARE(field->text(), QStringLiteral("دوازده"));

    // F4 opens the list; a pick by code and Enter fills the field and moves on.
    QTest::keyClick(field->codeBox(), Qt::Key_F4);
    // F4 runs the second step, which picks code 2, so the field takes that code and its title and
    // emits entryDone again.
    QCOMPARE(pickersShown, 2);
    QCOMPARE(field->id(), QStringLiteral("2"));
    QCOMPARE(field->text(), QStringLiteral("کد پستی"));
    QCOMPARE(keyLost.count(), 2);

    // Opening the list again after that pick and closing it keeps the value.
    field->listButton()->click();
    // The third step closes without a choice, so the values from the pick survive and the
    // entryDone count stays at 2.
    QCOMPARE(pickersShown, 3);
    QCOMPARE(field->id(), QStringLiteral("2"));
    QCOMPARE(field->text(), QStringLiteral("کد پستی"));
    QCOMPARE(keyLost.count(), 2);

    // "0" typed over the code and left empties the field.
    QApplication::setActiveWindow(&window);
    // After the modal pickers the window is activated again, so the focus changes below reach the
    // field. Typing "0" over the selected code and moving focus to next clears both id and text.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->codeBox()->setFocus();
    field->codeBox()->selectAll();
    typeText(field->codeBox(), QStringLiteral("0"));
    next->setFocus();
    QVERIFY(field->id().isEmpty());
    QVERIFY(field->text().isEmpty());
}

void tst_lookup::escInLookupField_data()
{
    // editing decides which of the two buttons is enabled. The expected button is the enabled one.
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("editing runs Cancel") << true << QStringLiteral("cmdCancel");
    QTest::newRow("browsing runs Exit") << false << QStringLiteral("cmdExit");
}

// No database is used: the test only checks that Escape, on the code box or on the list button,
// clicks the window's enabled cmdCancel or cmdExit button.
void tst_lookup::escInLookupField()
{
    QFETCH(bool, editing);
    QFETCH(QString, pressed);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *field = new TableLookupField(&window);
    auto *cancel = new QPushButton(QStringLiteral("انصراف"), &window);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *exit = new QPushButton(QStringLiteral("خروج"), &window);
    exit->setObjectName(QStringLiteral("cmdExit"));
    // Exactly one of the two buttons is enabled, so the click shows which button the field chose.
    cancel->setEnabled(editing);
    exit->setEnabled(!editing);
    for (QWidget *w :
         {static_cast<QWidget *>(field), static_cast<QWidget *>(cancel), static_cast<QWidget *>(exit)})
        layout->addWidget(w);
    QVERIFY(showActive(&window));
    QStringList clicked;
    for (QPushButton *b : {cancel, exit})
        connect(b, &QPushButton::clicked, this, [&clicked, b] { clicked << b->objectName(); });

    field->codeBox()->setFocus();
    QTest::keyClick(field->codeBox(), Qt::Key_Escape);
    // The list button answers the same keys as the code box.
    QTest::keyClick(field->listButton(), Qt::Key_Escape);
    // One click per Escape, both on the same button.
    QCOMPARE(clicked, QStringList({pressed, pressed}));
}

void tst_lookup::archivedRecordHasNoTitle_data()
{
    // filter is the archiveFilter property value: the rows use 1 for active only and -1 for no
    // filter. Row 1 is inserted with BGN 1 and row 2 with BGN 2, and the row names call these
    // active and archived.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    for (const QString &engine : Engines) {
        auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name)));
        };
        *row("active, active only") << engine << 1 << 1 << QStringLiteral("شرکت فعال");
        *row("archived, active only") << engine << 1 << 2 << QString();
        *row("archived, no filter") << engine << -1 << 2 << QStringLiteral("شرکت بایگانی");
    }
}

void tst_lookup::archivedRecordHasNoTitle()
{
    USE_ENGINE();
    QFETCH(int, filter);
    QFETCH(int, code);
    QFETCH(QString, title);
    QVERIFY(execCommand(QStringLiteral("DELETE FROM Ds_Sazman")));
    // Both Ds_Sazman rows refer to key 1 in Ds_ZNoe and Ds_Groh, so each of those tables is given
    // a row with key 1.
    for (const char *t : {"ZNoe", "Groh"}) {
        execCommand(QStringLiteral("DELETE FROM Ds_%1").arg(QLatin1String(t)));
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_%1 VALUES (1, 'x')").arg(QLatin1String(t))));
    }
    const QString insert =
        QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, ID_D_Groh, BGN) "
                       "VALUES (?, ?, 1, 1, ?)");
    QVERIFY(execCommand(insert, {1, QStringLiteral("شرکت فعال"), 1}));
    QVERIFY(execCommand(insert, {2, QStringLiteral("شرکت بایگانی"), 2}));

    RecordLookupField field;
    field.setProperty("tableName", QStringLiteral("Ds_Sazman"));
    field.setProperty("keyColumn", QStringLiteral("ID_D_Sazman"));
    field.setProperty("titleColumn", QStringLiteral("Name_D_Sazman"));
    field.setProperty("browserKind", 3);
    field.setProperty("archiveFilter", filter);
    // Worked example: with filter 1 and code 2, id still reads "2" but text is empty, because the
    // archived row is filtered out of the title lookup. With filter -1 the same code gets its
    // title.
    field.setProperty("id", code);
    QCOMPARE(field.id(), QString::number(code));
    QCOMPARE(field.text(), title);
    // Until the record browser is installed its list is the table's plain picker, with the
    // same archive filter; closing it without a choice changes nothing.
    int listed = -1;
    {
        ModalScript script;
        // This step is typed, so it receives the picker instance. It records how many rows the
        // picker lists and rejects the picker.
        script.next<LookupPickerDialog>([&listed](LookupPickerDialog *picker) {
            listed = picker->model()->rowCount();
            picker->reject();
        });
        // The braces end the script's lifetime right after this single openList.
        field.openList();
    }
    // The same filter cuts the list: one row when only active rows are shown, two without a
    // filter.
    QCOMPARE(listed, filter == 1 ? 1 : 2);
    QCOMPARE(field.id(), QString::number(code));
}

// ------------------------------------------------------------------ picker

void tst_lookup::pickerSearch_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("onGrid");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint64>>("codes");
    for (const QString &engine : Engines) {
        auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name)));
        };
        *row("Arabic kaf finds Persian") << engine << false << QStringLiteral("كد") << QList<qint64>{2};
        *row("Persian kaf and yeh find Arabic")
            << engine << false << QStringLiteral("کتاب عربی") << QList<qint64>{7};
        *row("typed on the grid") << engine << true << QStringLiteral("كد") << QList<qint64>{2};
        *row("quote") << engine << false << QStringLiteral("'و") << QList<qint64>{3};
        *row("percent is a character") << engine << false << QStringLiteral("%") << QList<qint64>{5};
        *row("underscore is a character") << engine << false << QStringLiteral("_") << QList<qint64>{6};
        *row("Latin in either case") << engine << false << QStringLiteral("A_B") << QList<qint64>{6};
        *row("Latin digits find Persian") << engine << false << QStringLiteral("12") << QList<qint64>{4};
        *row("Arabic digits find Persian") << engine << false << QStringLiteral("١٢") << QList<qint64>{4};
        *row("regex and glob signs") << engine << false << QStringLiteral("*[.") << QList<qint64>{};
    }
}

// The picker builds its model straight from Mozo, with no field in between.
void tst_lookup::pickerSearch()
{
    USE_ENGINE();
    QFETCH(bool, onGrid);
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, codes);
    seed();
    LookupPickerDialog picker(Mozo, QStringLiteral("موضوع"));
    QVERIFY(showActive(&picker));
    // Nine rows are seeded but eight are listed: the row with key 0 never appears in the picker.
    QCOMPARE(picker.model()->rowCount(), int(MozoRows.size()) - 1);
    // In the "typed on the grid" row, letters typed on the grid end up in the search box, which
    // the next check confirms. Digits on the grid do type-ahead instead (see typeAhead).
    typeText(onGrid ? static_cast<QWidget *>(picker.grid()) : picker.searchBox(), typed);
    QCOMPARE(picker.searchBox()->text(), typed);
    QCOMPARE(listedCodes(picker.model()), codes);
    // The first listed match becomes the current row.
    if (!codes.isEmpty())
        QCOMPARE(currentCode(picker), codes.first());
    // The rows are still there when the search box is emptied.
    picker.searchBox()->clear();
    // Clearing the search brings back the full eight-row list.
    QCOMPARE(picker.model()->rowCount(), int(MozoRows.size()) - 1);
}

void tst_lookup::pickerPersianOrder()
{
    USE_ENGINE();
    seed();
    // Read through the model alone, refilled once, with no picker.
    LookupModel model(Mozo);
    QVERIFY(model.refill());
    QStringList titles;
    for (int r = 0; r < model.rowCount(); ++r)
        titles << model.titleAt(r);
    QStringList expected = titles;
    const QCollator collator = persianCollator();
    // A stable sort with the Persian collator must leave the model's order unchanged, so the model
    // orders its titles the way this collator does.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QCOMPARE(titles, expected);
    // Code-point order would put ت (U+062A) before پ (U+067E) and ن before گ.
    QVERIFY(titles.indexOf(QStringLiteral("پرونده ۱۲")) < titles.indexOf(QStringLiteral("تخفیف 50%")));
    QVERIFY(titles.indexOf(QStringLiteral("گزارش 'ویژه'")) < titles.indexOf(QStringLiteral("نامه اداری")));
}

void tst_lookup::typeAhead_data()
{
    QTest::addColumn<QString>("engine");
    // A pause one millisecond short of TypeAheadMs makes "1" and "2" one entry, "12", which lands
    // on code 12. A pause of exactly TypeAheadMs starts a new entry, "2", which lands on code 2.
    QTest::addColumn<int>("pause"); // milliseconds between the two digits
    QTest::addColumn<QList<qint64>>("currentAfterEach");
    for (const QString &engine : Engines) {
        QTest::newRow(qPrintable(engine + QStringLiteral("/within the window")))
            << engine << LookupPickerDialog::TypeAheadMs - 1 << QList<qint64>{1, 12};
        QTest::newRow(qPrintable(engine + QStringLiteral("/after the window")))
            << engine << LookupPickerDialog::TypeAheadMs << QList<qint64>{1, 2};
    }
}

void tst_lookup::typeAhead()
{
    USE_ENGINE();
    QFETCH(int, pause);
    QFETCH(QList<qint64>, currentAfterEach);
    seed();
    // A manual clock is installed before the picker is shown, so the gap between keys is exactly
    // the row's pause and not wall-clock time.
    ManualClock clock;
    LookupPickerDialog picker(Mozo, QStringLiteral("موضوع"));
    picker.setClock(clock);
    QVERIFY(showActive(&picker));
    picker.grid()->setFocus();
    typeText(picker.grid(), QStringLiteral("1"));
    QCOMPARE(currentCode(picker), currentAfterEach.at(0));
    clock.advance(pause);
    typeText(picker.grid(), QStringLiteral("2"));
    QCOMPARE(currentCode(picker), currentAfterEach.at(1));
    // Type-ahead leaves the search box empty and keeps focus on the grid.
    QVERIFY(picker.searchBox()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), picker.grid());
}

void tst_lookup::typeAheadBeyondFirstPage()
{
    USE_ENGINE();
    const LookupSource noe{
        QStringLiteral("Ds_Noe"), QStringLiteral("ID_D_Noe"), QStringLiteral("Name_D_Noe"), {}};
    QVERIFY(execCommand(QStringLiteral("DELETE FROM Ds_Noe")));
    // Titles are padded to three digits, for example 7 becomes "نوع 007", so title order matches
    // code order for all 250 rows.
    for (int i = 1; i <= 250; ++i)
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Noe VALUES (?, ?)"),
                            {i, QStringLiteral("نوع %1").arg(i, 3, 10, QLatin1Char('0'))}));
    LookupPickerDialog picker(noe, QStringLiteral("نوع"));
    QVERIFY(showActive(&picker));
    // After the jump to code 240, the grid's current row is index 239 and the model holds all 250
    // rows. Row 150 holds code 151, and column 2 of row 199 holds the title of code 200.
    typeText(picker.grid(), QStringLiteral("240"));
    QCOMPARE(currentCode(picker), qint64(240));
    QCOMPARE(picker.grid()->currentIndex().row(), 239);
    QCOMPARE(picker.model()->rowCount(), 250);
    QCOMPARE(picker.model()->codeAt(150), qint64(151));
    QCOMPARE(picker.model()->index(199, 2).data().toString(), QStringLiteral("نوع 200"));
}

void tst_lookup::nextPageAndJump_data()
{
    QTest::addColumn<QString>("engine");
    // "held" fits in memory; the other row exceeds LookupModel::MemoryRows, so the model reads the
    // list without holding the whole table.
    QTest::addColumn<int>("rows");
    for (const QString &engine : Engines) {
        QTest::newRow(qPrintable(engine + QStringLiteral("/held")))
            << engine << 3 * LookupModel::PageSize + 7;
        QTest::newRow(qPrintable(engine + QStringLiteral("/too large to hold")))
            << engine << LookupModel::MemoryRows + 3 * LookupModel::PageSize + 7;
    }
}

void tst_lookup::nextPageAndJump()
{
    // Titles whose Persian order (numbers counted as numbers) is the order of their codes,
    // so row r shows code r + 1 whichever way the list was read.
    USE_ENGINE();
    QFETCH(int, rows);
    const LookupSource noe{
        QStringLiteral("Ds_Noe"), QStringLiteral("ID_D_Noe"), QStringLiteral("Name_D_Noe"), {}};
    QVERIFY(execCommand(QStringLiteral("DELETE FROM Ds_Noe")));
    const QString n = QString::number(rows);
    // The rows are generated inside the database, with generate_series on PostgreSQL and a
    // recursive CTE on SQLite. Titles such as "نوع 10" are not padded, so this order depends on
    // numbers being compared as numbers.
    QVERIFY(execCommand(
        SqlContext::main().dialect().engine() == Engine::Psql
            ? QStringLiteral("INSERT INTO Ds_Noe SELECT g, 'نوع ' || g FROM generate_series(1, %1) g").arg(n)
            : QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                             "INSERT INTO Ds_Noe SELECT n, 'نوع ' || n FROM g")
                  .arg(n)));
    // The manual clock is never advanced, so all the digits of the code typed below form one
    // type-ahead entry.
    ManualClock clock; // digits typed within the type-ahead window, however long a jump takes
    LookupPickerDialog picker(noe, QStringLiteral("نوع"));
    picker.setClock(clock);
    QVERIFY(showActive(&picker));
    LookupModel *model = picker.model();
    // holdsWholeTable is expected to be true exactly when the row count is at most MemoryRows.
    QCOMPARE(model->holdsWholeTable(), rows <= LookupModel::MemoryRows);

    // The next pages, as scrolling asks for them.
    for (int page = 0; page < 2 && model->canFetchMore({}); ++page)
        model->fetchMore({});
    QVERIFY(model->rowCount() >= 2 * LookupModel::PageSize);
    // The checks fall on both sides of each page boundary. Column 1 holds the code and column 2
    // the title, and row r always holds code r + 1.
    for (int r : {0, LookupModel::PageSize - 1, LookupModel::PageSize, 2 * LookupModel::PageSize - 1})
        QCOMPARE(model->index(r, 1).data().toLongLong(), qint64(r + 1));
    QCOMPARE(model->index(LookupModel::PageSize, 2).data().toString(),
             QStringLiteral("نوع %1").arg(LookupModel::PageSize + 1));

    // A code typed on the grid far down the list, and the rows around it.
    const int code = rows - 5;
    typeText(picker.grid(), QString::number(code));
    QCOMPARE(currentCode(picker), qint64(code));
    QCOMPARE(picker.grid()->currentIndex().row(), code - 1);
    QCOMPARE(model->index(code - 1, 2).data().toString(), QStringLiteral("نوع %1").arg(code));
    QCOMPARE(model->codeAt(code), qint64(code + 1));
    QCOMPARE(model->codeAt(code - 2), qint64(code - 1));
    QVERIFY(picker.searchBox()->text().isEmpty());
}

void tst_lookup::pickerCommands_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("refusal");
    // The refusal texts are in the same order as the commands: add, edit, delete.
    const QString refusals[3] = {QStringLiteral("شما اجازه اضافه كردن اطلاعات را نداريد"),
                                 QStringLiteral("شما اجازه اصلاح اطلاعات را نداريد"),
                                 QStringLiteral("شما اجازه حذف اطلاعات را نداريد")};
    const char *commands[3] = {"cmdNew", "cmdEdit", "cmdDelete"};
    // 2 engines × 3 commands × allowed or refused gives 12 rows.
    for (const QString &engine : Engines)
        for (int c = 0; c < 3; ++c)
            for (const bool allowed : {true, false})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1/%2/%3")
                                   .arg(engine, QLatin1String(commands[c]),
                                        allowed ? QStringLiteral("allowed") : QStringLiteral("refused"))))
                    << engine << QString::fromLatin1(commands[c]) << allowed << refusals[c];
}

void tst_lookup::pickerCommands()
{
    USE_ENGINE();
    QFETCH(QString, command);
    QFETCH(bool, allowed);
    QFETCH(QString, refusal);
    seed();
    // Only the right that the command needs is changed; init has left the others true.
    const UserFlag flag = command == QLatin1String("cmdNew")    ? UserFlag::Add
                          : command == QLatin1String("cmdEdit") ? UserFlag::Edit
                                                                : UserFlag::Delete;
    CurrentUser::flags[size_t(flag)] = allowed;

    LookupPickerDialog picker(Mozo, QStringLiteral("موضوع"));
    QVERIFY(showActive(&picker));
    // Code 2 is made current, so Edit and Delete act on row 2.
    typeText(picker.grid(), QStringLiteral("2"));
    QCOMPARE(currentCode(picker), qint64(2));

    int dialogs = 0;
    ModalScript script;
    // A dialog is expected only for an allowed New or Edit. Delete asks through a message instead,
    // and a refused command opens nothing.
    if (allowed && command != QLatin1String("cmdDelete"))
        script.next<LookupValueDialog>([&](LookupValueDialog *dialog) {
            ++dialogs;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("تعريف موضوع"));
            auto *code = dialog->findChild<QLineEdit *>(QStringLiteral("TxT_0"));
            auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("TxT_1"));
            if (command == QLatin1String("cmdNew")) {
                // New proposes 13, one past 12, the highest seeded code. Edit loads row 2's code
                // and title.
                QCOMPARE(code->text(), QStringLiteral("13"));
                QVERIFY(title->text().isEmpty());
            } else {
                QCOMPARE(code->text(), QStringLiteral("2"));
                QCOMPARE(title->text(), QStringLiteral("کد پستی"));
            }
            // Enter walks code, title, then the save button, which Enter presses.
            title->clear();
            code->setFocus();
            // Enter on the code box moves focus to the title box, and Enter on the title moves it
            // to the save button. The third Enter goes to whatever widget then has focus and must
            // save and close the dialog.
            QTest::keyClick(code, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), title);
            typeText(title, QStringLiteral("عنوان تازه"));
            QTest::keyClick(title, Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
    // The recorder collects every prompt raised by the click. For Delete, the checks below show
    // that its reply to the confirmation lets the row be deleted.
    MessageRecorder messages;
    picker.findChild<QPushButton *>(command)->click();

    if (!allowed) {
        // A refusal is one message with the right's text; no dialog opens, row 2 keeps its title
        // and all eight codes stay listed.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.first().prompt, refusal);
        QCOMPARE(dialogs, 0);
        QCOMPARE(mozoTitle(2), QStringLiteral("کد پستی"));
        QCOMPARE(listedCodes(picker.model()).size(), MozoRows.size() - 1);
        return;
    }
    if (command == QLatin1String("cmdDelete")) {
        QCOMPARE(messages.messages.size(), 1);
        // Delete asks once, naming the current row's title, then removes row 2 from both the table
        // and the list.
        QCOMPARE(messages.messages.first().prompt, QStringLiteral("آيا مايل به حذف کد پستی هستيد؟"));
        QVERIFY(!queryValue(QStringLiteral("SELECT 1 FROM Ds_Mozo WHERE ID_D_Mozo = 2")).isValid());
        QVERIFY(!listedCodes(picker.model()).contains(2));
        return;
    }
    QCOMPARE(dialogs, 1);
    QVERIFY(messages.messages.isEmpty());
    // New saves under the proposed 13, and Edit keeps code 2.
    const qint64 saved = command == QLatin1String("cmdNew") ? 13 : 2;
    QCOMPARE(mozoTitle(saved), QStringLiteral("عنوان تازه"));
    // The list shows the saved row, and the grid has the keyboard again.
    QCOMPARE(currentCode(picker), saved);
    // After saving, the picker makes the saved row current and gives focus back to its grid.
    QCOMPARE(picker.focusWidget(), picker.grid());
}

void tst_lookup::deleteKeepsSearch()
{
    USE_ENGINE();
    seed();
    LookupPickerDialog picker(Mozo, QStringLiteral("موضوع"));
    QVERIFY(showActive(&picker));
    // The search narrows the list to code 2, which is then the current row and the one deleted.
    typeText(picker.searchBox(), QStringLiteral("کد"));
    QCOMPARE(listedCodes(picker.model()), QList<qint64>{2});
    MessageRecorder confirm;
    picker.deleteRecord();
    QCOMPARE(confirm.messages.size(), 1);
    // The search text survives the delete, so the list stays filtered and is now empty, instead of
    // going back to all rows.
    QCOMPARE(picker.searchBox()->text(), QStringLiteral("کد"));
    QCOMPARE(picker.model()->rowCount(), 0);
    // An empty list: Enter offers New, and Select closes without a choice.
    QCOMPARE(QApplication::focusWidget(), picker.grid());
    // Enter on an empty grid moves focus to the New button instead of choosing anything.
    QTest::keyClick(picker.grid(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdNew"));
    // Choosing with no row closes the picker as rejected, with chosen code 0.
    picker.choose();
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    QCOMPARE(picker.chosenCode(), 0);
    QVERIFY(!picker.isVisible());
}

void tst_lookup::addDialogChecks_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("saved");
    for (const QString &engine : Engines) {
        auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name)));
        };
        *row("40000 is saved as 32000") << engine << QStringLiteral("40000") << QStringLiteral("  چهل هزار ")
                                        << QString() << qint64(32000);
        *row("32000 stays") << engine << QStringLiteral("32000") << QStringLiteral("سی و دو هزار")
                            << QString() << qint64(32000);
        *row("duplicate code") << engine << QStringLiteral("12") << QStringLiteral("تکراری")
                               << Sentence::Duplicate << qint64(0);
        *row("zero code") << engine << QStringLiteral("0") << QStringLiteral("صفر")
                          << QStringLiteral("مقدار ورودي شما كمتر از حد مجاز است") << qint64(0);
        *row("empty title") << engine << QStringLiteral("20") << QStringLiteral("   ")
                            << QStringLiteral("لطفاً اطلاعات را كامل كنيد") << qint64(0);
    }
}

void tst_lookup::addDialogChecks()
{
    USE_ENGINE();
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(qint64, saved);
    seed();
    LookupValueDialog dialog(Mozo, QStringLiteral("موضوع"), 0, 0);
    QVERIFY(showActive(&dialog));
    auto *codeBox = dialog.findChild<QLineEdit *>(QStringLiteral("TxT_0"));
    codeBox->setText(code);
    dialog.findChild<QLineEdit *>(QStringLiteral("TxT_1"))->setText(title);
    MessageRecorder messages;
    // save is called directly, so the checks below concern validation and writing only, not keys
    // or focus.
    dialog.save();
    if (message.isEmpty()) {
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.savedCode(), saved);
        // The stored title is compared with the trimmed input.
        QCOMPARE(mozoTitle(saved), title.trimmed());
        QVERIFY(!dialog.isVisible());
    } else {
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.first().prompt, message);
        // Nothing written, and the dialog stays open with what was typed.
        QCOMPARE(dialog.savedCode(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("TxT_1"))->text(), title);
        // MozoRows.size() counts all nine seeded rows, the key-0 row included, so no insert
        // happened.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt(), int(MozoRows.size()));
    }
}

// The dialog proposed 13 and the clerk kept it; another workstation saved 13 first. The
// clerk's subject is saved as 14 without a word: the code was the program's, not theirs.
void tst_lookup::addDialogProposalTakenMeanwhile()
{
    USE_ENGINE();
    seed();
    LookupValueDialog dialog(Mozo, QStringLiteral("موضوع"), 0, 0);
    QVERIFY(showActive(&dialog));
    // The proposal is made when the dialog opens, before the other connection inserts 13.
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("TxT_0"))->text(), QStringLiteral("13"));
    const QString other = QStringLiteral("other_workstation");
    // A second named connection, opened with the same test settings, plays the other workstation.
    // Its insert happens and the connection closes before save, so save finds 13 already taken.
    QVERIFY(openConnection(other, testDatabaseSettings()));
    QVERIFY(execCommand(SqlContext(other, Session::engine),
                        QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                        {13, QStringLiteral("از ديگري")}));
    closeConnection(other);
    dialog.findChild<QLineEdit *>(QStringLiteral("TxT_1"))->setText(QStringLiteral("سيزده"));
    MessageRecorder messages;
    dialog.save();
    // If a message did appear, its prompt becomes the failure text; value(0) gives an empty
    // message when there is none.
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.value(0).prompt));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.savedCode(), 14);
    QCOMPARE(mozoTitle(13), QStringLiteral("از ديگري"));
    QCOMPARE(mozoTitle(14), QStringLiteral("سيزده"));
}

// ------------------------------------------------------------------ address and accounting

void tst_lookup::addressField()
{
    USE_ENGINE();
    // Streets are deleted before regions. The street row uses row key 10, region 1 and street 3,
    // going by how the boxes and the query below read them back.
    QVERIFY(execCommand(QStringLiteral("DELETE FROM AD_Koche")));
    QVERIFY(execCommand(QStringLiteral("DELETE FROM AD_Mantaghe")));
    QVERIFY(execCommand(QStringLiteral("INSERT INTO AD_Mantaghe VALUES (1, 'مرکز')")));
    QVERIFY(execCommand(QStringLiteral("INSERT INTO AD_Mantaghe VALUES (2, 'شمال')")));
    QVERIFY(execCommand(QStringLiteral("INSERT INTO AD_Koche VALUES (10, 1, 3, 'خیابان آزادی')")));

    AddressField field;
    // Writing the row key 10 fills box 0 with region code 1 and box 1 with street code 3.
    QVERIFY(field.setProperty("id", 10));
    QCOMPARE(field.box(0)->text(), QStringLiteral("1"));
    QCOMPARE(field.box(1)->text(), QStringLiteral("3"));
    field.setProperty("freeText", QStringLiteral("  پلاک ۵ "));
    // Text joins the region title, the street title and the trimmed free text with " - ". The free
    // text does not change id.
    QCOMPARE(field.property("Text").toString(), QStringLiteral("مرکز - خیابان آزادی - پلاک ۵"));
    QCOMPARE(field.property("id").toInt(), 10);

    // Street 3 is a street of region 1 only.
    field.box(0)->setText(QStringLiteral("2"));
    // After region 2 is typed, lookUp(0) resolves again. Street 3 is not a street of region 2, so
    // Text becomes empty and id invalid.
    field.lookUp(0);
    QVERIFY(field.property("Text").toString().isEmpty());
    QVERIFY(!field.property("id").isValid());

    // A street added through the street list's dialog belongs to the region and gets a row key.
    const LookupSource streets{QStringLiteral("AD_Koche"),
                               QStringLiteral("ID_AK"),
                               QStringLiteral("Name_AK"),
                               {{QStringLiteral("ID_AM"), SqlCondition::Equal, 1}}};
    // Street 3 is the only street of region 1, and the dialog proposes 4. The saved row gets
    // region 1 from the source's condition and row key 11, one past 10.
    LookupValueDialog dialog(streets, QStringLiteral("خيابان"), 1, 0);
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("TxT_0"))->text(), QStringLiteral("4"));
    dialog.findChild<QLineEdit *>(QStringLiteral("TxT_1"))->setText(QStringLiteral("کوچه بهار"));
    dialog.save();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVariant region, street;
    // queryRow returns the first column and writes the next two into region and street.
    const QVariant row =
        queryRow(QStringLiteral("SELECT ID_AKx, ID_AM, ID_AK FROM AD_Koche WHERE Name_AK = ?"),
                 {QStringLiteral("کوچه بهار")}, &region, &street);
    QCOMPARE(row.toInt(), 11);
    QCOMPARE(region.toInt(), 1);
    QCOMPARE(street.toInt(), 4);

    QMetaObject::invokeMethod(&field, "clear");
    for (int i = 0; i < 3; ++i)
        QVERIFY(field.box(i)->text().isEmpty());
    // clear has emptied the free text, so row 11 reads back as just the region and street titles.
    field.setProperty("id", 11);
    QCOMPARE(field.property("Text").toString(), QStringLiteral("مرکز - کوچه بهار"));
    // Writing an invalid id empties the boxes, as clear does.
    field.setProperty("id", QVariant());
    QVERIFY(field.box(0)->text().isEmpty() && field.titleBox(1)->text().isEmpty());
}

void tst_lookup::accountingDialog_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("ledgerHidden");
    for (const QString &engine : Engines) {
        // K_SetN is built with the Sarfasl column and M_SetK without it; the dialog hides the
        // ledger box for the table that lacks it.
        QTest::newRow(qPrintable(engine + QStringLiteral("/K_SetN")))
            << engine << QStringLiteral("K_SetN") << false;
        QTest::newRow(qPrintable(engine + QStringLiteral("/M_SetK")))
            << engine << QStringLiteral("M_SetK") << true;
    }
}

void tst_lookup::accountingDialog()
{
    USE_ENGINE();
    QFETCH(QString, table);
    QFETCH(bool, ledgerHidden);
    const QString ledger = ledgerHidden ? QString() : QStringLiteral("Sarfasl integer, ");
    // The table is created here when it does not exist. Columns are read back by position below,
    // so the optional Sarfasl column moves Proje and Markaz along by one.
    QVERIFY(execCommand(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID_K integer PRIMARY KEY, Name_K "
                                       "varchar(50), Hesab varchar(25), %2Proje integer, Markaz integer)")
                            .arg(table, ledger)));
    QVERIFY(execCommand(QStringLiteral("DELETE FROM %1").arg(table)));
    const LookupSource source{table, QStringLiteral("ID_K"), QStringLiteral("Name_K"), {}};

    // The picker chooses the accounting dialog for these tables.
    LookupPickerDialog picker(source, QStringLiteral("نوع"));
    QVERIFY(showActive(&picker));
    ModalScript script;
    // The typed step fails the row if the picker opens a dialog of another type. The first code
    // proposed for an empty table is 1. Box 5 is left empty so Markaz stays unset.
    script.next<AccountingValueDialog>([&](AccountingValueDialog *dialog) {
        QCOMPARE(dialog->ledgerHidden(), ledgerHidden);
        auto box = [&](int i) { return dialog->findChild<QLineEdit *>(QStringLiteral("TxT_%1").arg(i)); };
        QCOMPARE(box(0)->text(), QStringLiteral("1"));
        QCOMPARE(box(3)->isVisibleTo(dialog), !ledgerHidden);
        // The code box's length limit is 6 without the ledger column and 25 with it.
        QCOMPARE(box(2)->maxLength(), ledgerHidden ? 6 : 25);
        box(1)->setText(QStringLiteral("هزینه اداری"));
        box(2)->setText(QStringLiteral("1101"));
        box(3)->setText(QStringLiteral("9"));
        box(4)->setText(QStringLiteral("7"));
        dialog->save();
    });
    // startNew opens the dialog as the New command would. The script's step fills the boxes and
    // saves.
    picker.startNew();
    Recordset rs;
    QVERIFY(openRecordset(rs, QStringLiteral("SELECT * FROM %1").arg(table)));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.field(1).toString(), QStringLiteral("هزینه اداری"));
    QCOMPARE(rs.field(2).toString(), QStringLiteral("1101"));
    // Worked example: in K_SetN the columns are ID_K, Name_K, Hesab, Sarfasl, Proje and Markaz, so
    // Proje is field 4 and Markaz field 5. In M_SetK Sarfasl is absent, so they are fields 3 and
    // 4.
    const int project = ledgerHidden ? 3 : 4;
    if (!ledgerHidden)
        QCOMPARE(rs.field(3).toInt(), 9);
    QCOMPARE(rs.field(project).toInt(), 7);
    // An empty box is written as null.
    QVERIFY(rs.field(project + 1).isNull());

    // Editing loads the same columns back.
    AccountingValueDialog edit(source, QStringLiteral("نوع"), 0, 1);
    // The edit dialog is built directly, without a picker. It loads the row saved above: the name,
    // the project and the still-empty Markaz box.
    QCOMPARE(edit.findChild<QLineEdit *>(QStringLiteral("TxT_1"))->text(), QStringLiteral("هزینه اداری"));
    QCOMPARE(edit.findChild<QLineEdit *>(QStringLiteral("TxT_4"))->text(), QStringLiteral("7"));
    QVERIFY(edit.findChild<QLineEdit *>(QStringLiteral("TxT_5"))->text().isEmpty());
}

// Creates the QApplication and runs every private slot of tst_lookup with its data rows.
QTEST_MAIN(tst_lookup)
#include "tst_lookup.moc"
