// Letter templates on both engines: a template and its bookmark rows stored together or not at
// all, rows overwritten in their order, a changed code; an outgoing letter made into a document
// through the database (a missing signatory row included) and through the print command, which
// opens the file and tells every failure; the template window typed in as a clerk would, its
// "..." copying a Word file into the Template folder, the bookmark dialog offering the file's
// bookmark names, and its refusals.
#include "BookmarkDialog.h"
#include "CommandOpener.h"
#include "DataAccess.h"
#include "DocxFixture.h"
#include "FormFramework.h"
#include "LetterDocument.h"
#include "Rights.h"
#include "Session.h"
#include "TemplateCommands.h"
#include "TemplateFiles.h"
#include "TemplateForm.h"
#include "TemplateStore.h"
#include "TestData.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Where the desktop would have opened a file: Qt's own hand-over of a URL scheme.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Registering this object for the "file" scheme makes QDesktopServices::openUrl call the slot
    // named "open" with the URL instead of starting a desktop program, so a test can see what
    // would have been opened. The slot name is passed as text and must match the slot below. The
    // destructor removes the handler, so it only applies while the object exists.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    // Each URL handed over is kept in arrival order; printCommand expects exactly one after a
    // document is made and none after a failure.
    void open(const QUrl &url) { urls << url; }
};

// A table name cannot be a bound parameter, so it is placed into the statement text; the tests
// pass only the fixed names D_Word and D_Word_S. The result is the table's row count.
int count(const char *table)
{
    return queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

// Keys of the bookmark rows of one template, in ascending key order. Comparing this list before
// and after a save shows whether rows were overwritten in place (same keys kept) or deleted and
// inserted again (new keys). A code with no rows gives an empty list.
QList<qint64> rowKeys(qint64 code)
{
    QList<qint64> keys;
    Recordset rs;
    openRecordset(rs, QStringLiteral("SELECT ID_WS FROM D_Word_S WHERE ID_D_Word = ? ORDER BY ID_WS"),
                  {code});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        keys << rs.field(0).toLongLong();
    return keys;
}

// The baseline bookmark rows: name, then the position index chosen in Combox_0, the field index
// chosen in Combox_1, and the text. In letterDocument, "Num" with field 2 and position 1 yields
// "شماره: ۱۲۳ /ص": the letter number followed by " /ص". "Cell" with field 11 yields the signatory
// name followed by its text.
const QList<BookmarkRow> ThreeRows{{QStringLiteral("Num"), 1, 2, QStringLiteral(" /ص")},
                                   {QStringLiteral("Date"), 0, 1, QString()},
                                   {QStringLiteral("Cell"), 1, 11, QStringLiteral("\nمدير كل")}};

// Outgoing letter 40 to correspondent 1 (its addressee "آقاي رضايي"), signed by `signatory`.
bool addOutgoingLetter(int signatory)
{
    // The rows with key 1 get the names the document checks: the addressee in the header and the
    // signatory in the Cell bookmark. Each step is chained, so the first failing statement makes
    // the whole setup return false.
    if (!execCommand(QStringLiteral("UPDATE Ds_Sazman SET Name_SZ = 'آقاي رضايي' WHERE ID_D_Sazman = 1")) ||
        !execCommand(QStringLiteral("UPDATE Ds_Emza SET Name_D_Emza = 'احمدي' WHERE ID_D_Emza = 1")))
        return false;
    // Letter 40 uses key 1 for every lookup except the signatory, which is bound. Num_Peyvast 2
    // becomes the "پيوست: 2" ending of the body. Matn holds <, >, & and double quotes, so the
    // exact paragraph comparison shows that these characters reach the document text unchanged.
    const QString insert = QStringLiteral(
        "INSERT INTO D_Sadere (Code_Sr, Num_Sr, Date_Sr, ID_D_Sazman, ID_D_Shive, ID_D_Noe, ID_D_Mahramane, "
        "ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, ID_D_Eghdam, ID_D_Emza, ID_D_Paraf, "
        "Num_Peyvast, Matn, BGN) VALUES (40, '۱۲۳', '1405/02/10', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, ?, 1, 2, "
        "'درخواست <بودجه> & \"اعتبار\"', 1)");
    // Signatory 1 has a row in Ds_Emza, so the insert can be plain. Any other value, such as 99,
    // would break the foreign key, so the check is switched off for that one insert.
    if (signatory == 1)
        return execCommand(insert, {signatory});
    // A row another program left behind: its signatory is not in Ds_Emza.
    if (Session::engine == Engine::Sqlite)
        return execCommand(QStringLiteral("PRAGMA foreign_keys = OFF")) && execCommand(insert, {signatory}) &&
               execCommand(QStringLiteral("PRAGMA foreign_keys = ON"));
    // On PostgreSQL, foreign keys are enforced by system triggers, and these do not fire while
    // session_replication_role is replica. The role is set back to origin afterwards so later
    // statements are checked again.
    return execCommand(QStringLiteral("SET session_replication_role = replica")) &&
           execCommand(insert, {signatory}) &&
           execCommand(QStringLiteral("SET session_replication_role = origin"));
}

// Stores a new template: original code 0 stands for a new record, as in saveRows, where a code
// other than 0 edits that code. The final false makes a duplicate code a refusal rather than a
// move to a free code. The title is fixed, the description is empty, and only the ok flag is
// returned.
bool addTemplate(qint64 code, const QString &fileName, const QList<BookmarkRow> &rows)
{
    return saveTemplate(SqlContext::main(), 0,
                        TemplateRecord{code, QStringLiteral("نامه اداري"), fileName, QString()}, rows, false)
        .ok;
}

// Text of each paragraph in the main part of the made .docx, in document order; headers are read
// separately through packageEntry.
QStringList documentParagraphs(const QString &path)
{
    return paragraphTexts(packageEntry(path, QStringLiteral("word/document.xml")));
}

} // namespace

class tst_templates : public QObject
{
    Q_OBJECT

    QTemporaryDir m_outside;

    // Opens the engine's test database. On failure it records the reason and returns false, so
    // QVERIFY(open(...)) stops the test. It then sets full rights and a fixed current date. The
    // Template and letters folders are emptied so files from an earlier row cannot affect file
    // checks such as the letters-folder listing in printCommand. Finally the lookup tables are
    // seeded.
    bool open(const QString &engine)
    {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        Session::fullRights = true;
        Session::today = QStringLiteral("1405/03/01");
        QDir(templateFolder()).removeRecursively();
        QDir(lettersFolder()).removeRecursively();
        return seedLookups();
    }

private slots:
    // m_outside is a temporary folder outside the Template folder. It holds the Word files that
    // "..." copies in, so the copy is a real move between folders.
    void initTestCase()
    {
        initWidgetTestEnvironment();
        loadCatalogue();
        QVERIFY(m_outside.isValid());
    }
    // Runs after every test row: it restores the user and rights and drops the database, so each
    // row starts from an empty store.
    void cleanup()
    {
        resetCurrentUser();
        Session::fullRights = false;
        dropTestDatabase();
    }

    // Rows are overwritten in their stored order: the first ones keep their keys, what is left
    // over goes; a changed code takes the rows along.
    void saveRows_data() { addEngineRows(); }
    // Trace: three rows get keys k0<k1<k2. After dropping Date and saving, Num and Cell overwrite
    // the rows with k0 and k1, and k2 is deleted. Changing the code from 3 to 8 leaves a single
    // D_Word row, and both rows follow with their keys. Template 9 adds three rows. The refused
    // save adds none, and the moved save adds two as code 10, so the final count is 2+3+2=7.
    void saveRows()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        MessageRecorder recorder;
        QVERIFY(addTemplate(3, QStringLiteral("a.docx"), ThreeRows));
        TemplateRecord record;
        QList<BookmarkRow> rows;
        QCOMPARE(readTemplate(SqlContext::main(), 3, record, rows), TemplateRead::Found);
        QCOMPARE(rows, ThreeRows);
        QCOMPARE(record.fileName, QStringLiteral("a.docx"));
        const QList<qint64> keys = rowKeys(3);
        QCOMPARE(keys.size(), 3);

        rows.removeAt(1);
        record.title = QStringLiteral("نامه اداري دوم");
        QVERIFY(saveTemplate(SqlContext::main(), 3, record, rows, false).ok);
        // Only the first two keys remain, which shows the rows were overwritten in order rather
        // than recreated.
        QCOMPARE(rowKeys(3), keys.mid(0, 2));
        QList<BookmarkRow> stored;
        QCOMPARE(readTemplate(SqlContext::main(), 3, record, stored), TemplateRead::Found);
        QCOMPARE(stored, rows);
        QCOMPARE(record.title, QStringLiteral("نامه اداري دوم"));

        record.code = 8;
        const TemplateSaveResult moved = saveTemplate(SqlContext::main(), 3, record, rows, false);
        QVERIFY(moved.ok);
        QCOMPARE(moved.code, 8);
        QCOMPARE(count("D_Word"), 1);
        QCOMPARE(rowKeys(8), keys.mid(0, 2));

        // A code typed that another template holds is refused; the one New proposed moves on.
        QVERIFY(addTemplate(9, QStringLiteral("b.docx"), ThreeRows));
        record.code = 9;
        // Original code 0 with a typed code that template 9 already holds is refused with the
        // duplicate-code message, and nothing is stored.
        QVERIFY(!saveTemplate(SqlContext::main(), 0, record, rows, false).ok);
        QCOMPARE(recorder.messages.value(0).prompt, QStringLiteral("اين كد تكراري است"));
        // With the last argument true, the code proposed by New moves on to a free code. Since 8
        // and 9 are taken, the template is saved as 10 and codeMoved reports the change.
        const TemplateSaveResult next = saveTemplate(SqlContext::main(), 0, record, rows, true);
        QVERIFY(next.ok && next.codeMoved);
        QCOMPARE(next.code, 10);
        QCOMPARE(count("D_Word_S"), 7);
    }

    // A bookmark row the database refuses leaves neither the template nor any of its rows.
    void oneTransaction_data() { addEngineRows(); }
    void oneTransaction()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        // A trigger on each engine aborts any insert whose bookmark name is 'BAD'. This produces a
        // database refusal in the middle of a save. PostgreSQL needs a trigger function first;
        // SQLite raises the error inline.
        if (Session::engine == Engine::Sqlite)
            QVERIFY(execCommand(
                QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON D_Word_S "
                               "WHEN NEW.BokkMark = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        else
            QVERIFY(
                execCommand(QStringLiteral(
                    "CREATE FUNCTION refuse_bad() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "IF NEW.BokkMark = 'BAD' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$")) &&
                execCommand(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON D_Word_S FOR EACH ROW "
                                           "EXECUTE FUNCTION refuse_bad()")));
        MessageRecorder recorder;
        QList<BookmarkRow> rows = ThreeRows;
        // BAD is placed third, so Num and Date are inserted before the refusal. The zero counts
        // that follow show that those earlier inserts and the template row itself were rolled
        // back.
        rows.insert(2, BookmarkRow{QStringLiteral("BAD"), 1, 0, QString()});
        QVERIFY(!addTemplate(5, QStringLiteral("a.docx"), rows));
        QCOMPARE(count("D_Word"), 0);
        QCOMPARE(count("D_Word_S"), 0);
        // Exactly one report is expected, counted across both plain messages and error headlines,
        // so the check holds whichever kind the failure produces.
        QCOMPARE(recorder.messages.size() + recorder.errorHeadlines.size(), 1);

        // An edit that fails keeps the stored template as it was.
        QVERIFY(addTemplate(5, QStringLiteral("a.docx"), ThreeRows.mid(0, 1)));
        const QList<qint64> keys = rowKeys(5);
        // The edit would overwrite the single stored row, insert more rows, and change the file
        // name. BAD then fails, so the unchanged file name, rows and keys show that the whole edit
        // was undone.
        QVERIFY(!saveTemplate(SqlContext::main(), 5,
                              TemplateRecord{5, QStringLiteral("x"), QStringLiteral("b.docx"), {}}, rows,
                              false)
                     .ok);
        TemplateRecord record;
        QList<BookmarkRow> stored;
        QCOMPARE(readTemplate(SqlContext::main(), 5, record, stored), TemplateRead::Found);
        QCOMPARE(record.fileName, QStringLiteral("a.docx"));
        QCOMPARE(stored, ThreeRows.mid(0, 1));
        QCOMPARE(rowKeys(5), keys);
    }

    // The letter's values at the bookmarks; a signatory row that is missing leaves its value
    // empty and the document is made all the same.
    void letterDocument_data()
    {
        // Each engine gets two rows. Signatory 99 has no Ds_Emza row, so the Cell paragraph keeps
        // only the row's text "\nمدير كل" and lacks the name.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("signatory");
        QTest::addColumn<QString>("cell");
        for (const char *engine : {"sqlite", "psql"}) {
            QTest::addRow("%s, complete", engine)
                << QString::fromLatin1(engine) << 1 << QStringLiteral("احمدي\nمدير كل");
            QTest::addRow("%s, signatory missing", engine)
                << QString::fromLatin1(engine) << 99 << QStringLiteral("\nمدير كل");
        }
    }
    void letterDocument()
    {
        QFETCH(QString, engine);
        QFETCH(int, signatory);
        QFETCH(QString, cell);
        QVERIFY(open(engine));
        MessageRecorder recorder;
        QVERIFY(addOutgoingLetter(signatory));
        QList<BookmarkRow> rows = ThreeRows;
        // Several rows may share one bookmark and are applied in their stored order. The three
        // Body rows give the summary, then "پيوست: ", then the enclosure count 2. The extra field
        // 17 has no value in the letter, so it adds nothing to Cell.
        rows << BookmarkRow{QStringLiteral("Head"), 1, 5, QString()} // addressee
             << BookmarkRow{QStringLiteral("Body"), 0, 6, QString()} // summary
             << BookmarkRow{QStringLiteral("Body"), 1, 0, QStringLiteral("پيوست: ")}
             << BookmarkRow{QStringLiteral("Body"), 1, 3, QString()}   // enclosures
             << BookmarkRow{QStringLiteral("Cell"), 1, 17, QString()}; // the extra list, left empty
        QVERIFY(addTemplate(3, QStringLiteral("letter.docx"), rows));
        QVERIFY(QDir().mkpath(templateFolder()));
        // The fixture .docx is written under the name the template row refers to. It carries the
        // bookmarks the rows use, including Head in the page header.
        QVERIFY(writeLetterTemplate(templateFilePath(QStringLiteral("letter.docx"))));

        // Letter 40 is filled with template 3. The result must be Made with no bookmark missing,
        // even when the signatory row is absent.
        const LetterDocumentResult made = makeLetterDocument(SqlContext::main(), 40, 3);
        QCOMPARE(made.status, LetterDocumentStatus::Made);
        QVERIFY(made.missingBookmarks.isEmpty());
        // The file goes to the letters folder, named after the letter and template codes with a
        // varying suffix. That suffix is why a second call below gets a new path while the first
        // file stays.
        QCOMPARE(QFileInfo(made.path).absolutePath(), QDir(lettersFolder()).absolutePath());
        QVERIFY(QFileInfo(made.path).fileName().startsWith(QStringLiteral("letter-40-template-3-")));
        QVERIFY(docxPackageIsValid(made.path));
        QCOMPARE(documentParagraphs(made.path),
                 (QStringList{QStringLiteral("شماره: ۱۲۳ /ص"), QStringLiteral("تاريخ1405/02/10Xپايان"), cell,
                              QStringLiteral("درخواست <بودجه> & \"اعتبار\"پيوست: 2")}));
        // The Head row fills a bookmark in the header part, so header1.xml is checked as well as
        // document.xml.
        QCOMPARE(paragraphTexts(packageEntry(made.path, QStringLiteral("word/header1.xml"))),
                 QStringList{QStringLiteral("سربرگآقاي رضايي")});
        // A missing signatory is not reported; its value is simply left empty.
        QVERIFY(recorder.messages.isEmpty());

        // Made again, it is a new file beside the first.
        const LetterDocumentResult again = makeLetterDocument(SqlContext::main(), 40, 3);
        QCOMPARE(again.status, LetterDocumentStatus::Made);
        QVERIFY(again.path != made.path);
        QVERIFY(QFileInfo::exists(made.path));
    }

    // The print command opens what it made and tells what it could not do.
    void printCommand_data()
    {
        // kind picks the failure to set up. message is the start of, or a part of, the one
        // expected prompt; it is empty when no message is expected.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        for (const char *engine : {"sqlite", "psql"}) {
            const QString e = QString::fromLatin1(engine);
            QTest::addRow("%s, made", engine) << e << QStringLiteral("made") << QString();
            QTest::addRow("%s, a bookmark missing", engine)
                << e << QStringLiteral("missing bookmark")
                << QStringLiteral("اين بوكماركها در فايل قالب نيستند");
            QTest::addRow("%s, no template file", engine)
                << e << QStringLiteral("no file") << QStringLiteral("فايل قالب پيدا نشد");
            QTest::addRow("%s, no Word document", engine)
                << e << QStringLiteral("not a document") << QStringLiteral("فايل قالب خوانده نشد");
            QTest::addRow("%s, no letter", engine)
                << e << QStringLiteral("no letter") << QStringLiteral("نامه صادره با كد 41");
            QTest::addRow("%s, no template", engine)
                << e << QStringLiteral("no template") << QStringLiteral("قالب نامه با كد 4");
        }
    }
    // Set up per kind. "missing bookmark" adds a row for Sign, which the file lacks. "not a
    // document" writes bytes that are not a Word package. "no file" writes nothing. "no letter"
    // and "no template" ask for codes 41 and 4, which are not stored.
    void printCommand()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QVERIFY(open(engine));
        QVERIFY(addOutgoingLetter(1));
        QList<BookmarkRow> rows = ThreeRows;
        if (kind == QLatin1String("missing bookmark"))
            rows << BookmarkRow{QStringLiteral("Sign"), 1, 11, QString()};
        QVERIFY(addTemplate(3, QStringLiteral("letter.docx"), rows));
        QVERIFY(QDir().mkpath(templateFolder()));
        const QString file = templateFilePath(QStringLiteral("letter.docx"));
        if (kind == QLatin1String("not a document")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("MZ not a package");
        } else if (kind != QLatin1String("no file")) {
            QVERIFY(writeLetterTemplate(file));
        }
        const qint64 letter = kind == QLatin1String("no letter") ? 41 : 40;
        const qint64 templateCode = kind == QLatin1String("no template") ? 4 : 3;

        MessageRecorder recorder;
        OpenedUrls opened;
        // The desktop hand-over is intercepted by opened, so a made document is recorded here
        // instead of being launched.
        const bool made = printLetterWithTemplate(letter, templateCode, nullptr);
        // A missing bookmark is reported but still produces and opens a document. Every other
        // message kind means nothing was made.
        QCOMPARE(made, message.isEmpty() || kind == QLatin1String("missing bookmark"));
        if (message.isEmpty()) {
            QVERIFY(recorder.messages.isEmpty());
        } else {
            QCOMPARE(recorder.messages.size(), 1);
            QVERIFY2(recorder.messages.constFirst().prompt.startsWith(message) ||
                         recorder.messages.constFirst().prompt.contains(message),
                     qPrintable(recorder.messages.constFirst().prompt));
        }
        // The missing bookmark's name ends the message, so here it must end with "Sign".
        if (kind == QLatin1String("missing bookmark"))
            QVERIFY(recorder.messages.constFirst().prompt.endsWith(QStringLiteral("Sign")));
        // Hidden files are listed too, so a leftover partial file would also be seen. A made
        // document must be the only file and the one opened. A failure must leave the folder empty
        // and open nothing.
        const QStringList letters = QDir(lettersFolder()).entryList(QDir::Files | QDir::Hidden);
        if (made) {
            QCOMPARE(opened.urls.size(), 1);
            QVERIFY(opened.urls.constFirst().isLocalFile());
            QCOMPARE(letters, QStringList{QFileInfo(opened.urls.constFirst().toLocalFile()).fileName()});
            QVERIFY(docxPackageIsValid(opened.urls.constFirst().toLocalFile()));
        } else {
            QVERIFY(opened.urls.isEmpty());
            QVERIFY(letters.isEmpty());
        }
    }

    // A template typed in: "..." copies the chosen file into the Template folder, the bookmark
    // dialog offers its bookmark names, refuses a name too long, and each Save adds a row; the
    // template and its rows are stored together.
    void templateWindow_data() { addEngineRows(); }
    // A new template in an empty table proposes code 1. The title is typed through key events, as
    // a clerk would type it.
    void templateWindow()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        const QString chosen = m_outside.filePath(QStringLiteral("اداري.docx"));
        QVERIFY(writeLetterTemplate(chosen));
        MessageRecorder recorder;

        TemplateForm form;
        QVERIFY(form.openTemplate(0));
        QVERIFY(showActive(&form));
        QVERIFY(form.isEditing());
        QCOMPARE(textBoxAt(&form, 0)->text(), QStringLiteral("1"));
        textBoxAt(&form, 1)->setFocus();
        typeText(textBoxAt(&form, 1), QStringLiteral("نامه به وزارتخانه"));

        // The scripted file dialog answers with the file in m_outside. cmdFile then copies it into
        // the Template folder and shows only its bare name. The document part of the copy is
        // compared with the source.
        ModalScript script;
        script.fileName(chosen);
        clickButton(&form, "cmdFile");
        QCOMPARE(textBoxAt(&form, 2)->text(), QStringLiteral("اداري.docx"));
        QCOMPARE(
            packageEntry(templateFilePath(QStringLiteral("اداري.docx")), QStringLiteral("word/document.xml")),
            packageEntry(chosen, QStringLiteral("word/document.xml")));

        // Runs when cmdSNew, further below, opens the dialog. The name list offers the copied
        // file's bookmarks, and choosing one fills TxT_0. Combox_1 has 18 entries, indexes 0 to
        // 17. A successful Save clears the name so the next row can be typed.
        script.next<BookmarkDialog>([](BookmarkDialog *dialog) {
            auto *names = child<QComboBox>(dialog, "cboBookmarks");
            QStringList offered;
            for (int i = 0; i < names->count(); ++i)
                offered << names->itemText(i);
            QCOMPARE(offered,
                     (QStringList{QStringLiteral("Num"), QStringLiteral("Date"), QStringLiteral("Cell"),
                                  QStringLiteral("Body"), QStringLiteral("Head")}));
            names->setCurrentIndex(0);
            QCOMPARE(child<QLineEdit>(dialog, "TxT_0")->text(), QStringLiteral("Num"));
            child<QComboBox>(dialog, "Combox_0")->setCurrentIndex(1);
            child<QComboBox>(dialog, "Combox_1")->setCurrentIndex(2);
            QCOMPARE(child<QComboBox>(dialog, "Combox_1")->count(), 18);
            child<QPlainTextEdit>(dialog, "TxT_1")->setFocus();
            typeText(child<QPlainTextEdit>(dialog, "TxT_1"), QStringLiteral(" /ص"));
            clickButton(dialog, "cmdSave");
            QCOMPARE(child<QLineEdit>(dialog, "TxT_0")->text(), QString());
            // A name typed that is longer than the column is refused and stays.
            QLineEdit *name = child<QLineEdit>(dialog, "TxT_0");
            name->setFocus();
            // "Longer8x" has eight characters; the message says at most seven are allowed. The
            // refused Save keeps the text, and the combos already set to 0 are reused for the Head
            // row, giving {Head, 0, 0}.
            typeText(name, QStringLiteral("Longer8x"));
            child<QComboBox>(dialog, "Combox_0")->setCurrentIndex(0);
            child<QComboBox>(dialog, "Combox_1")->setCurrentIndex(0);
            clickButton(dialog, "cmdSave");
            QCOMPARE(name->text(), QStringLiteral("Longer8x"));
            name->clear();
            typeText(name, QStringLiteral("Head"));
            clickButton(dialog, "cmdSave");
            clickButton(dialog, "cmdExit");
        });
        clickButton(&form, "cmdSNew");
        // The only message is the length refusal, so both accepted Saves added their rows
        // silently.
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.constFirst().prompt, QStringLiteral("نام بوكمارك حداكثر 7 حرف است"));
        QCOMPARE(form.bookmarkRows(),
                 (QList<BookmarkRow>{{QStringLiteral("Num"), 1, 2, QStringLiteral(" /ص")},
                                     {QStringLiteral("Head"), 0, 0, QString()}}));
        // Column 3 shows the label of row 0's field and column 2 the label of its position, not
        // their indexes.
        QCOMPARE(child<QTableView>(&form, "MSH")->model()->index(0, 3).data().toString(),
                 QStringLiteral("شماره نامه"));
        QCOMPARE(child<QTableView>(&form, "MSH")->model()->index(0, 2).data().toString(),
                 QStringLiteral("بعد از"));

        // Save stores the template under code 1 with both rows and leaves editing. No further
        // message is raised, so the count stays at 1.
        clickButton(&form, "cmdSave");
        QVERIFY(!form.isEditing());
        QVERIFY(form.dataChanged());
        TemplateRecord record;
        QList<BookmarkRow> rows;
        QCOMPARE(readTemplate(SqlContext::main(), 1, record, rows), TemplateRead::Found);
        QCOMPARE(record.title, QStringLiteral("نامه به وزارتخانه"));
        QCOMPARE(record.fileName, QStringLiteral("اداري.docx"));
        QCOMPARE(rows, form.bookmarkRows());
        QCOMPARE(recorder.messages.size(), 1);
    }

    // A stored template opens for editing, with no bookmark rows as well as with some; a row
    // edited in the dialog and saved twice is changed and then followed by a new one; a row is
    // deleted after the question. The field list names the outgoing letters' extra fields.
    void editRows_data() { addEngineRows(); }
    void editRows()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        // This label names field 17 in the field list as "17 - اختصاصي- پروژه". It is cleared at
        // the end of the test.
        Session::outgoingExtraListLabel = QStringLiteral("پروژه");
        // Template 2 is inserted directly with no bookmark rows, to check that an empty list opens
        // for editing. The form is scoped so it is destroyed before the next one opens.
        QVERIFY(execCommand(QStringLiteral("INSERT INTO D_Word (ID_D_Word, Name_D_Word, Dir_D_Word, BGN) "
                                           "VALUES (2, 'بدون بوكمارك', 'a.docx', 1)")));
        QVERIFY(addTemplate(3, QStringLiteral("a.docx"), ThreeRows));
        MessageRecorder recorder;
        {
            TemplateForm empty;
            QVERIFY(empty.openTemplate(2));
            QVERIFY(empty.isEditing());
            QCOMPARE(textBoxAt(&empty, 1)->text(), QStringLiteral("بدون بوكمارك"));
            QVERIFY(empty.bookmarkRows().isEmpty());
        }
        TemplateForm form;
        QVERIFY(form.openTemplate(3));
        QVERIFY(showActive(&form));
        QCOMPARE(form.bookmarkRows(), ThreeRows);
        auto *list = child<QTableView>(&form, "MSH");
        // Row 1 (Date) is selected, so cmdSEdit opens the dialog on that row with position 0 and
        // field 1.
        list->setCurrentIndex(list->model()->index(1, 1));

        ModalScript script;
        script.next<BookmarkDialog>([](BookmarkDialog *dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "TxT_0")->text(), QStringLiteral("Date"));
            QCOMPARE(child<QComboBox>(dialog, "Combox_0")->currentIndex(), 0);
            auto *fields = child<QComboBox>(dialog, "Combox_1");
            QCOMPARE(fields->currentIndex(), 1);
            QCOMPARE(fields->itemText(17), QStringLiteral("17 - اختصاصي- پروژه"));
            fields->setCurrentIndex(17);
            // The first Save changes the selected row to field 17 and ends row editing, so the
            // second Save appends a new Body row instead of overwriting Date again.
            clickButton(dialog, "cmdSave");
            QVERIFY(!dialog->isEditingRow());
            typeText(child<QLineEdit>(dialog, "TxT_0"), QStringLiteral("Body"));
            child<QComboBox>(dialog, "Combox_0")->setCurrentIndex(1);
            fields->setCurrentIndex(0);
            child<QPlainTextEdit>(dialog, "TxT_1")->setFocus();
            typeText(child<QPlainTextEdit>(dialog, "TxT_1"), QStringLiteral("پايان"));
            clickButton(dialog, "cmdSave");
            clickButton(dialog, "cmdExit");
        });
        clickButton(&form, "cmdSEdit");
        QList<BookmarkRow> expected = ThreeRows;
        expected[1].field = 17;
        expected << BookmarkRow{QStringLiteral("Body"), 1, 0, QStringLiteral("پايان")};
        QCOMPARE(form.bookmarkRows(), expected);

        list->setCurrentIndex(list->model()->index(0, 1));
        // The two deletes show that answer 7 declines and 6 confirms. The first delete leaves the
        // list alone; the second removes Num, whose field label appears in the question.
        recorder.answers << 7 << 6;
        clickButton(&form, "cmdSDelete");
        QCOMPARE(form.bookmarkRows(), expected);
        clickButton(&form, "cmdSDelete");
        QCOMPARE(recorder.messages.constLast().prompt,
                 QStringLiteral("آيا مايل به حذف \nشماره نامه\n هستيد"));
        expected.removeFirst();
        QCOMPARE(form.bookmarkRows(), expected);
        // The first column numbers the rows from 1 after the delete, so the third row reads 3.
        QCOMPARE(list->model()->index(2, 0).data().toInt(), 3);

        clickButton(&form, "cmdSave");
        QVERIFY(!form.isEditing());
        TemplateRecord record;
        QList<BookmarkRow> rows;
        QCOMPARE(readTemplate(SqlContext::main(), 3, record, rows), TemplateRead::Found);
        QCOMPARE(rows, expected);

        // Edit again, change the list, Cancel: what is shown is what is stored.
        clickButton(&form, "cmdEdit");
        list->setCurrentIndex(list->model()->index(0, 1));
        recorder.answers << 6 << 6;
        clickButton(&form, "cmdSDelete");
        clickButton(&form, "cmdCancel");
        QVERIFY(!form.isEditing());
        QCOMPARE(form.bookmarkRows(), expected);

        // New keeps the list: its rows go with the next template unless they are changed.
        clickButton(&form, "cmdNew");
        QCOMPARE(textBoxAt(&form, 0)->text(), QStringLiteral("4"));
        QCOMPARE(form.bookmarkRows(), expected);
        fillTextBoxes(&form, {QStringLiteral("4"), QStringLiteral("دوم"), QStringLiteral("a.docx")});
        clickButton(&form, "cmdSave");
        QCOMPARE(readTemplate(SqlContext::main(), 4, record, rows), TemplateRead::Found);
        QCOMPARE(rows, expected);
        Session::outgoingExtraListLabel.clear();
    }

    // What Save refuses keeps the window editing, with what was typed, and stores nothing; a
    // file not yet in the Template folder is only a warning.
    void windowRefusals_data()
    {
        // fileName goes into the file box and withRow decides whether one bookmark row is added.
        // message is the start of the single expected prompt, and saved tells whether the template
        // is stored despite the message.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        // The expected text comes from templateFileNameProblem itself, so these rows follow that
        // function's wording for a path with a folder or a wrong extension.
        QTest::newRow("a folder in the name")
            << QStringLiteral("../x.docx") << true << templateFileNameProblem(QStringLiteral("../x.docx"))
            << false;
        QTest::newRow("another kind of file")
            << QStringLiteral("x.pdf") << true << templateFileNameProblem(QStringLiteral("x.pdf")) << false;
        QTest::newRow("no bookmark") << QStringLiteral("x.docx") << false
                                     << QStringLiteral("حداقل يك بوكمارك براي قالب تعريف كنيد") << false;
        QTest::newRow("file not there yet")
            << QStringLiteral("x.docx") << true << QStringLiteral("فايل x.docx در پوشه") << true;
    }
    void windowRefusals()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, withRow);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        QVERIFY(open(QStringLiteral("sqlite")));
        MessageRecorder recorder;
        TemplateForm form;
        QVERIFY(form.openTemplate(0));
        QVERIFY(showActive(&form));
        // The four text boxes are code 7, title, file name and description. The file is never
        // placed in the Template folder, which triggers the "not there yet" warning in the last
        // row.
        fillTextBoxes(&form,
                      {QStringLiteral("7"), QStringLiteral("عنوان"), fileName, QStringLiteral("توضيح")});
        if (withRow) {
            ModalScript script;
            script.next<BookmarkDialog>([](BookmarkDialog *dialog) {
                QVERIFY(!child<QWidget>(dialog, "lblNames")->isHidden());
                typeText(child<QLineEdit>(dialog, "TxT_0"), QStringLiteral("Num"));
                child<QComboBox>(dialog, "Combox_0")->setCurrentIndex(0);
                child<QComboBox>(dialog, "Combox_1")->setCurrentIndex(1);
                clickButton(dialog, "cmdSave");
                clickButton(dialog, "cmdExit");
            });
            clickButton(&form, "cmdSNew");
        }
        // Each case produces exactly one message. A refusal keeps the window editing with the
        // typed file name and stores neither the template nor its row. The warning case stores
        // both, one row each.
        clickButton(&form, "cmdSave");
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY2(recorder.messages.constFirst().prompt.startsWith(message),
                 qPrintable(recorder.messages.constFirst().prompt));
        QCOMPARE(form.isEditing(), !saved);
        QCOMPARE(count("D_Word"), saved ? 1 : 0);
        QCOMPARE(count("D_Word_S"), saved ? 1 : 0);
        if (!saved)
            QCOMPARE(textBoxAt(&form, 2)->text(), fileName);
    }

    // "..." asks before it replaces a file of the same name in the Template folder.
    void replaceQuestion_data()
    {
        // The answer goes to the replace question: 6 replaces the file in the Template folder, 7
        // keeps it.
        QTest::addColumn<int>("answer");
        QTest::newRow("replaced") << 6;
        QTest::newRow("kept") << 7;
    }
    void replaceQuestion()
    {
        QFETCH(int, answer);
        QVERIFY(open(QStringLiteral("sqlite")));
        const QString chosen = m_outside.filePath(QStringLiteral("same.docx"));
        QVERIFY(writeLetterTemplate(chosen));
        QVERIFY(QDir().mkpath(templateFolder()));
        // A file of the same name is already in the Template folder, so "..." has to ask before
        // overwriting it.
        const QString there = templateFilePath(QStringLiteral("same.docx"));
        QVERIFY(writeLetterTemplate(there));
        MessageRecorder recorder;
        recorder.answers << answer;
        TemplateForm form;
        QVERIFY(form.openTemplate(0));
        QVERIFY(showActive(&form));
        ModalScript script;
        script.fileName(chosen);
        clickButton(&form, "cmdFile");
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.constFirst().prompt.contains(QStringLiteral("same.docx")));
        // Each fixture has a picture of its own bytes.
        QCOMPARE(packageEntry(there, QStringLiteral("word/media/image1.png")) ==
                     packageEntry(chosen, QStringLiteral("word/media/image1.png")),
                 answer == 6);
        QCOMPARE(textBoxAt(&form, 2)->text(), answer == 6 ? QStringLiteral("same.docx") : QString());
    }

    // Enter moves through the window as a clerk types a template: code, title, the new-bookmark
    // button; in the dialog from the name to the position and the field, each list dropped down.
    void enterOrder()
    {
        QVERIFY(open(QStringLiteral("sqlite")));
        TemplateForm form;
        QVERIFY(form.openTemplate(0));
        QVERIFY(showActive(&form));
        // Enter moves from code to title. On an empty title it stays put, and once a title is
        // typed it moves to the new-bookmark button.
        QCOMPARE(QApplication::focusWidget(), textBoxAt(&form, 0));
        pressEnter(textBoxAt(&form, 0));
        QCOMPARE(QApplication::focusWidget(), textBoxAt(&form, 1));
        pressEnter(textBoxAt(&form, 1));
        QCOMPARE(QApplication::focusWidget(), textBoxAt(&form, 1)); // a title is needed first
        typeText(textBoxAt(&form, 1), QStringLiteral("عنوان"));
        pressEnter(textBoxAt(&form, 1));
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&form, "cmdSNew"));

        ModalScript script;
        // In the dialog, the focus starts in the name list. Typed text is mirrored into TxT_0, and
        // Enter on an empty name stays put.
        script.next<BookmarkDialog>([](BookmarkDialog *dialog) {
            // The list of names holds the focus for its box.
            auto *names = child<QComboBox>(dialog, "cboBookmarks");
            QCOMPARE(QApplication::focusWidget(), names);
            pressEnter(names);
            QCOMPARE(QApplication::focusWidget(), names); // a name is needed first
            typeText(names, QStringLiteral("Num"));
            QCOMPARE(child<QLineEdit>(dialog, "TxT_0")->text(), QStringLiteral("Num"));
            pressEnter(names);
            auto *position = child<QComboBox>(dialog, "Combox_0");
            // Enter opens the position list's popup, which may appear a little later, so
            // QTRY_VERIFY retries until it is visible. The popup is closed again before the focus
            // is checked. The field list behaves the same, and Enter on it moves to TxT_1.
            QTRY_VERIFY(position->view()->isVisible());
            position->hidePopup();
            QCOMPARE(QApplication::focusWidget(), position);
            pressEnter(position);
            auto *field = child<QComboBox>(dialog, "Combox_1");
            QTRY_VERIFY(field->view()->isVisible());
            field->hidePopup();
            QCOMPARE(QApplication::focusWidget(), field);
            pressEnter(field);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(dialog, "TxT_1"));
            clickButton(dialog, "cmdExit");
        });
        clickButton(&form, "cmdSNew");
    }

    // The command "تعريف قالب نامه" (a shortcut button) opens the window on a new template.
    void commandOpensWindow()
    {
        // openCommand shows the window modally, so the script must end the edit with Cancel and
        // close the window with Exit before openCommand returns. The new template proposes code 1.
        QVERIFY(open(QStringLiteral("sqlite")));
        ModalScript script;
        script.next<TemplateForm>([](TemplateForm *form) {
            QVERIFY(form->isEditing());
            QCOMPARE(textBoxAt(form, 0)->text(), QStringLiteral("1"));
            clickButton(form, "cmdCancel");
            clickButton(form, "cmdExit");
        });
        openCommand(QStringLiteral("frm_D_Word"));
    }
};

// Builds the application the widgets need and runs each private slot, with every data row. The moc
// file is included here because both Q_OBJECT classes are defined in this source file.
QTEST_MAIN(tst_templates)
#include "tst_templates.moc"
