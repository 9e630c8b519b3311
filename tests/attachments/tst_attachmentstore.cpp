// The attachment store on both engines and in both storage modes: a set's life as a letter
// form lives it (new, add, save, load, delete, save again, a changed code, cancel, exit) with the
// rows and files checked exactly; a letter folder that survives a copy failing half-way; what
// was saved in one mode still read after switching; set numbers that fit their column; the
// thumbnails kept with the rows, made when a page is added or, for older rows, on first showing;
// the start-up removal of sets left behind by windows that ended, also of rows whose set lost
// its folder and lock, never of a live one.
#include "AttachmentSet.h"
#include "DataAccess.h"
#include "PictureBytes.h"
#include "Session.h"
#include "TestData.h"
#include "TestSupport.h"
#include "Transaction.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small picture in `format`, its bytes as a file of that format holds them.
QByteArray picture(const char *format, QRgb colour)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

struct Shown
{
    QString description;
    QByteArray bytes;
    bool operator==(const Shown &o) const { return description == o.description && bytes == o.bytes; }
};

// A letter's attachments as anybody reads them: the row's bytes, else its file.
QList<Shown> letterShows(LetterKind kind, qint64 code)
{
    const LetterAttachmentTable t = letterAttachmentTable(kind);
    Recordset rs;
    openRecordset(rs,
                  QStringLiteral("SELECT Matn, Picture, Pic_Dir FROM %1 WHERE %2 = ? ORDER BY %3")
                      .arg(t.table, t.letterColumn, t.rowKey),
                  {code});
    QList<Shown> result;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QByteArray bytes = rs.field(1).toByteArray();
        if (bytes.isEmpty())
            bytes = fileBytes(QDir(letterAttachmentFolder(kind, code))
                                  .filePath(attachmentFileName(rs.field(2).toString())));
        result.append({rs.field(0).toString(), bytes});
    }
    return result;
}

QList<Shown> setShows(const AttachmentSet &set)
{
    QList<Shown> result;
    for (const AttachmentRow &row : set.rows()) {
        QByteArray bytes;
        set.readBytes(row.id, bytes);
        result.append({row.description, bytes});
    }
    return result;
}

// The files a letter's rows name, and the bytes its rows hold: exactly where the mode put them.
QStringList namedFiles(LetterKind kind, qint64 code)
{
    const LetterAttachmentTable t = letterAttachmentTable(kind);
    Recordset rs;
    openRecordset(rs,
                  QStringLiteral("SELECT Pic_Dir FROM %1 WHERE %2 = ? AND Picture IS NULL")
                      .arg(t.table, t.letterColumn),
                  {code});
    QStringList names;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names << attachmentFileName(rs.field(0).toString());
    names.sort();
    return names;
}

int rowsWithBytes(LetterKind kind, qint64 code)
{
    const LetterAttachmentTable t = letterAttachmentTable(kind);
    return queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND Picture IS NOT NULL")
                          .arg(t.table, t.letterColumn),
                      {code})
        .toInt();
}

// The thumbnail a row keeps, as a picture (null when it keeps none).
QImage keptThumbnail(const QString &table, const QString &keyColumn, qint64 key)
{
    return pictureFromBytes(
        queryValue(QStringLiteral("SELECT Pic_Thumb FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key})
            .toByteArray());
}

int tempRows()
{
    return queryValue(QStringLiteral("SELECT COUNT(*) FROM D_PIC_TMP")).toInt();
}

// How a letter form saves: the letter row and the set's rows in one transaction, the files after
// the commit. `letterRow` writes the letter row (insert or update) and may fail.
bool saveLetter(AttachmentSet &set, LetterKind kind, qint64 oldCode, qint64 newCode,
                const std::function<bool()> &letterRow)
{
    LetterAttachmentSave save(set, kind, oldCode, newCode);
    Transaction txn(SqlContext::main(), QStringLiteral("S_Data"));
    if (!txn.isActive())
        return false;
    if (!save.releaseOldRows(SqlContext::main()) || !letterRow() || !save.writeRows(SqlContext::main())) {
        txn.rollback();
        save.abandon();
        return false;
    }
    if (!txn.commit()) {
        save.abandon();
        return false;
    }
    return save.finish();
}

bool newIncoming(int code)
{
    return addIncomingLetter(code);
}

bool changeIncomingCode(int from, int to)
{
    return execCommand(QStringLiteral("UPDATE D_Varede SET Code_Vr = ? WHERE Code_Vr = ?"), {to, from});
}

bool addOutgoingLetter(int code)
{
    bool ok = true;
    for (const char *t : {"Eghdam", "Emza", "Paraf"})
        ok = execCommand(
                 QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) SELECT 1, 'يك' WHERE NOT EXISTS "
                                "(SELECT 1 FROM Ds_%1 WHERE ID_D_%1 = 1)")
                     .arg(QLatin1String(t))) &&
             ok;
    return ok && execCommand(QStringLiteral(
                                 "INSERT INTO D_Sadere (Code_Sr, Num_Sr, Date_Sr, ID_D_Sazman, ID_D_Shive, "
                                 "ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, "
                                 "ID_D_Vahed, ID_D_Poshe, ID_D_Eghdam, ID_D_Emza, ID_D_Paraf, BGN) "
                                 "VALUES (?, 'ص-1', '1405/01/01', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"),
                             {code});
}

// Child mode: takes a set's lock and folder, then ends without releasing them, as a window of
// a program that crashed.
int holdAndDie(const QStringList &args)
{
    QLockFile lock(args.value(0) + QStringLiteral(".lock"));
    if (!lock.tryLock(0))
        return 2;
    QDir().mkpath(args.value(0));
    QFile f(args.value(0) + QStringLiteral("/1.epd"));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    ::_exit(0);
}

} // namespace

class tst_attachmentstore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_pictures;
    std::unique_ptr<QTemporaryDir> m_sets;
    MessageRecorder *m_messages = nullptr;

    bool open(const QString &engine, bool files)
    {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        // Opening answers its own messages; from here on they are this test's.
        delete m_messages;
        m_messages = new MessageRecorder;
        Session::picturesInFolder = files;
        Session::pictureFolder = m_pictures->path();
        if (!seedLookups()) {
            QTest::qFail("seeding the lookups failed", __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    static void addModeRows()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("files");
        for (const char *engine : {"sqlite", "psql"})
            for (const bool files : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                    QLatin1String(engine), files ? QStringLiteral("files") : QStringLiteral("database"))))
                    << QString::fromLatin1(engine) << files;
    }

    QString setsFolder() const
    {
        return QDir(m_sets->path()).filePath(QString::number(Session::workstationId));
    }

    // The letter's rows and files exactly as the mode keeps them.
    void verifyKept(LetterKind kind, qint64 code, bool files, int rows)
    {
        const QString folder = letterAttachmentFolder(kind, code);
        if (files) {
            QCOMPARE(rowsWithBytes(kind, code), 0);
            QCOMPARE(entries(folder), namedFiles(kind, code));
            QCOMPARE(namedFiles(kind, code).size(), rows);
        } else {
            QCOMPARE(rowsWithBytes(kind, code), rows);
            QVERIFY(!QFileInfo::exists(folder));
        }
    }

private slots:
    void initTestCase() { initTestEnvironment(); }

    void init()
    {
        m_pictures = std::make_unique<QTemporaryDir>();
        m_sets = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pictures->isValid() && m_sets->isValid());
        setAttachmentSetsRootOverride(m_sets->path());
        m_messages = new MessageRecorder;
    }

    void cleanup()
    {
        delete m_messages;
        m_messages = nullptr;
        setAttachmentSetsRootOverride(QString());
        dropTestDatabase();
    }

    void setLife_data() { addModeRows(); }
    void setLife()
    {
        QFETCH(QString, engine);
        QFETCH(bool, files);
        if (!open(engine, files))
            return;
        const QByteArray png = picture("PNG", qRgb(200, 10, 10)), jpeg = picture("JPEG", qRgb(10, 200, 10)),
                         bmp = picture("BMP", qRgb(10, 10, 200));
        const Shown first{QStringLiteral("صفحه اول"), png}, second{QStringLiteral("صفحه دوم"), jpeg},
            third{QStringLiteral("صفحه سوم"), bmp};

        // New: an empty set with its own private folder.
        auto form = std::make_unique<AttachmentSet>();
        QVERIFY(form->renew());
        const QString firstFolder = form->folder();
        QVERIFY(QFileInfo(firstFolder).isDir());
        QCOMPARE(form->count(), 0);

        // Two pages added: each kept as its own bytes, where the mode says, under distinct numbers.
        qint64 id1 = 0, id2 = 0;
        QVERIFY(form->add(png, QStringLiteral("  صفحه اول  "), &id1));
        QVERIFY(form->add(jpeg, second.description, &id2));
        QVERIFY(id1 > 0 && id2 > id1);
        QCOMPARE(form->count(), 2);
        QCOMPARE(setShows(*form), (QList<Shown>{first, second}));
        const QList<AttachmentRow> added = form->rows();
        QVERIFY(added.at(0).fileNumber != added.at(1).fileNumber);
        QCOMPARE(entries(form->folder()).size(), files ? 2 : 0);
        QCOMPARE(added.at(0).bytesInRow, files ? qint64(0) : qint64(png.size()));
        QVERIFY(form->isComplete());

        // Saved as the new letter 7.
        QVERIFY(saveLetter(*form, LetterKind::Incoming, 0, 7, [] { return newIncoming(7); }));
        QCOMPARE(letterShows(LetterKind::Incoming, 7), (QList<Shown>{first, second}));
        verifyKept(LetterKind::Incoming, 7, files, 2);
        // The set stays with the form after a save.
        QCOMPARE(form->count(), 2);

        // Exit: the set's rows and folder gone.
        form.reset();
        QCOMPARE(tempRows(), 0);
        QCOMPARE(entries(setsFolder()), QStringList());

        // The letter opened again: its rows and files copied into a fresh set.
        form = std::make_unique<AttachmentSet>();
        QVERIFY(form->loadFromLetter(LetterKind::Incoming, 7));
        QCOMPARE(setShows(*form), (QList<Shown>{first, second}));
        QVERIFY(form->isComplete());

        // The first page deleted, a third added, saved under the same code.
        QVERIFY(form->remove(form->rows().at(0).id));
        QVERIFY(form->add(bmp, third.description));
        QCOMPARE(entries(form->folder()).size(), files ? 2 : 0);
        QVERIFY(saveLetter(*form, LetterKind::Incoming, 7, 7, [] { return true; }));
        QCOMPARE(letterShows(LetterKind::Incoming, 7), (QList<Shown>{second, third}));
        verifyKept(LetterKind::Incoming, 7, files, 2);

        // A changed code takes the rows and files along.
        QVERIFY(saveLetter(*form, LetterKind::Incoming, 7, 8, [] { return changeIncomingCode(7, 8); }));
        QCOMPARE(letterShows(LetterKind::Incoming, 8), (QList<Shown>{second, third}));
        QCOMPARE(letterShows(LetterKind::Incoming, 7), QList<Shown>());
        verifyKept(LetterKind::Incoming, 8, files, 2);
        QVERIFY(!QFileInfo::exists(letterAttachmentFolder(LetterKind::Incoming, 7)));

        // Saved with an empty set: the letter keeps no attachment and no file.
        QVERIFY(form->remove(form->rows().at(0).id));
        QVERIFY(form->remove(form->rows().at(0).id));
        QVERIFY(saveLetter(*form, LetterKind::Incoming, 8, 8, [] { return true; }));
        QCOMPARE(letterShows(LetterKind::Incoming, 8), QList<Shown>());
        QCOMPARE(entries(letterAttachmentFolder(LetterKind::Incoming, 8)), QStringList());

        // Cancel after adding to a new letter: nothing of the set remains, and a new number.
        const qint64 before = form->number();
        QVERIFY(form->renew());
        QVERIFY(form->add(png, first.description));
        form->drop();
        QCOMPARE(form->number(), 0);
        QCOMPARE(tempRows(), 0);
        QVERIFY(form->renew());
        QVERIFY(form->number() != before);
        form.reset();
        QCOMPARE(tempRows(), 0);
        QCOMPARE(entries(setsFolder()), QStringList());
        // No half-made folder anywhere under the picture folder.
        QCOMPARE(entries(QDir(m_pictures->path()).filePath(QStringLiteral("Send"))),
                 files ? QStringList{QStringLiteral("8")} : QStringList());
        QVERIFY(m_messages->messages.isEmpty());
    }

    void outgoingLettersKeepTheirOwnFolder()
    {
        // Outgoing letters' files are under "Recive", incoming ones' under "Send".
        if (!open(QStringLiteral("sqlite"), true))
            return;
        QVERIFY(addOutgoingLetter(12));
        AttachmentSet set;
        QVERIFY(set.renew());
        QVERIFY(set.add(picture("PNG", qRgb(1, 2, 3)), QStringLiteral("پيوست")));
        QVERIFY(saveLetter(set, LetterKind::Outgoing, 12, 12, [] { return true; }));
        QCOMPARE(letterAttachmentFolder(LetterKind::Outgoing, 12),
                 QDir(m_pictures->path()).filePath(QStringLiteral("Recive/12")));
        QCOMPARE(entries(letterAttachmentFolder(LetterKind::Outgoing, 12)),
                 namedFiles(LetterKind::Outgoing, 12));
        QCOMPARE(letterShows(LetterKind::Outgoing, 12).size(), 1);
    }

    void failedSaveLeavesTheLetter_data() { addModeRows(); }
    void failedSaveLeavesTheLetter()
    {
        // A letter row the database refuses (a duplicate code): rolled back, and neither the
        // letter's rows nor its files changed.
        QFETCH(QString, engine);
        QFETCH(bool, files);
        if (!open(engine, files))
            return;
        QVERIFY(addIncomingLetter(9));
        AttachmentSet set;
        QVERIFY(set.renew());
        const QByteArray page = picture("PNG", qRgb(9, 9, 9));
        QVERIFY(set.add(page, QStringLiteral("الف")));
        QVERIFY(saveLetter(set, LetterKind::Incoming, 0, 7, [] { return newIncoming(7); }));
        const QList<Shown> saved = letterShows(LetterKind::Incoming, 7);
        QVERIFY(set.add(picture("PNG", qRgb(8, 8, 8)), QStringLiteral("ب")));
        m_messages->clear();
        QVERIFY(!saveLetter(set, LetterKind::Incoming, 7, 9, [] { return changeIncomingCode(7, 9); }));
        QCOMPARE(letterShows(LetterKind::Incoming, 7), saved);
        verifyKept(LetterKind::Incoming, 7, files, 1);
        QCOMPARE(letterShows(LetterKind::Incoming, 9), QList<Shown>());
        QCOMPARE(entries(QDir(m_pictures->path()).filePath(QStringLiteral("Send"))),
                 files ? QStringList{QStringLiteral("7")} : QStringList());
        QCOMPARE(m_messages->messages.size(), 1); // the duplicate code, told once

        // A step after the rows failed: the rolled-back save takes its new folder along.
        {
            LetterAttachmentSave save(set, LetterKind::Incoming, 7, 7);
            Transaction txn(SqlContext::main(), QStringLiteral("S_Data"));
            QVERIFY(save.releaseOldRows(SqlContext::main()));
            QVERIFY(save.writeRows(SqlContext::main()));
            QCOMPARE(letterShows(LetterKind::Incoming, 7).size(), 2);
            QCOMPARE(entries(QDir(m_pictures->path()).filePath(QStringLiteral("Send"))).size(),
                     files ? 2 : 0);
            txn.rollback();
            save.abandon();
        }
        QCOMPARE(letterShows(LetterKind::Incoming, 7), saved);
        verifyKept(LetterKind::Incoming, 7, files, 1);
        QCOMPARE(entries(QDir(m_pictures->path()).filePath(QStringLiteral("Send"))),
                 files ? QStringList{QStringLiteral("7")} : QStringList());
    }

    void letterFolderSurvivesACopyFailingHalfWay_data() { addEngineRows(); }
    void letterFolderSurvivesACopyFailingHalfWay()
    {
        QFETCH(QString, engine);
        if (!open(engine, true))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        for (int i = 0; i < 2; ++i)
            QVERIFY(set.add(picture("PNG", qRgb(i, 0, 0)), QString::number(i)));
        QVERIFY(saveLetter(set, LetterKind::Incoming, 0, 7, [] { return newIncoming(7); }));
        const QString letter = letterAttachmentFolder(LetterKind::Incoming, 7);
        const QStringList files = entries(letter);
        QList<QByteArray> bytes;
        for (const QString &name : files)
            bytes << fileBytes(QDir(letter).filePath(name));
        const QList<Shown> shown = letterShows(LetterKind::Incoming, 7);

        // Two more pages, the last of which can no longer be read: the copy fails after three
        // files were written into the new folder.
        QVERIFY(set.loadFromLetter(LetterKind::Incoming, 7));
        QVERIFY(set.add(picture("PNG", qRgb(0, 2, 0)), QStringLiteral("2")));
        qint64 last = 0;
        QVERIFY(set.add(picture("PNG", qRgb(0, 3, 0)), QStringLiteral("3"), &last));
        const QString broken =
            QDir(set.folder()).filePath(attachmentFileName(set.rows().constLast().fileNumber));
        QVERIFY(QFile::remove(broken));
        QVERIFY(QDir().mkdir(broken)); // a folder where the page was: no read can succeed
        m_messages->clear();
        QVERIFY(!saveLetter(set, LetterKind::Incoming, 7, 7, [] { return true; }));

        // Told once, in Persian, naming the file; nothing of the letter changed.
        QCOMPARE(m_messages->messages.size(), 1);
        QVERIFY(m_messages->messages.at(0).prompt.startsWith(QStringLiteral("كپي فايل تصوير انجام نشد")));
        QVERIFY(m_messages->messages.at(0).prompt.contains(QFileInfo(broken).fileName()));
        QCOMPARE(letterShows(LetterKind::Incoming, 7), shown);
        QCOMPARE(entries(letter), files);
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(fileBytes(QDir(letter).filePath(files.at(i))), bytes.at(i));
        // The half-written new folder is gone.
        QCOMPARE(entries(QDir(m_pictures->path()).filePath(QStringLiteral("Send"))),
                 QStringList{QStringLiteral("7")});

        // Once the page is deleted the save goes through.
        QVERIFY(QDir().rmdir(broken));
        QVERIFY(set.remove(last));
        QVERIFY(saveLetter(set, LetterKind::Incoming, 7, 7, [] { return true; }));
        QCOMPARE(letterShows(LetterKind::Incoming, 7).size(), 3);
        verifyKept(LetterKind::Incoming, 7, true, 3);
    }

    void aSwapCutShortIsSettled()
    {
        // The program stopped between moving the old folder aside and putting the new one in
        // its place: the next reading finishes the swap.
        if (!open(QStringLiteral("sqlite"), true))
            return;
        const QString send = QDir(m_pictures->path()).filePath(QStringLiteral("Send"));
        QVERIFY(QDir().mkpath(send + QStringLiteral("/.7.old-55")));
        QVERIFY(QDir().mkpath(send + QStringLiteral("/.7.new-55")));
        QFile fresh(send + QStringLiteral("/.7.new-55/1.epd"));
        QVERIFY(fresh.open(QIODevice::WriteOnly));
        fresh.write(picture("PNG", qRgb(5, 5, 5)));
        fresh.close();
        QVERIFY(addIncomingLetter(7));
        QVERIFY(execCommand(
            QStringLiteral("INSERT INTO D_V_PIC (Matn, Code_Vr, Pic_Dir) VALUES ('الف', 7, '1')")));
        AttachmentSet set;
        QVERIFY(set.loadFromLetter(LetterKind::Incoming, 7));
        QVERIFY(set.isComplete());
        QCOMPARE(entries(send), QStringList{QStringLiteral("7")});
        // Without the new folder, the old one returns.
        QVERIFY(QDir().rename(send + QStringLiteral("/7"), send + QStringLiteral("/.7.old-56")));
        QVERIFY(set.loadFromLetter(LetterKind::Incoming, 7));
        QVERIFY(set.isComplete());
        QCOMPARE(entries(send), QStringList{QStringLiteral("7")});
    }

    void switchingModeHidesNothing_data() { addEngineRows(); }
    void switchingModeHidesNothing()
    {
        QFETCH(QString, engine);
        if (!open(engine, false))
            return;
        const QByteArray inRow = picture("PNG", qRgb(1, 1, 1)), inFile = picture("JPEG", qRgb(250, 250, 250));
        AttachmentSet set;
        QVERIFY(set.renew());
        QVERIFY(set.add(inRow, QStringLiteral("در بانك")));
        QVERIFY(saveLetter(set, LetterKind::Incoming, 0, 7, [] { return newIncoming(7); }));

        // Files from now on: the page saved before is still shown, the new one goes to a file.
        Session::picturesInFolder = true;
        QVERIFY(set.loadFromLetter(LetterKind::Incoming, 7));
        QVERIFY(set.add(inFile, QStringLiteral("در فايل")));
        QVERIFY(saveLetter(set, LetterKind::Incoming, 7, 7, [] { return true; }));
        QCOMPARE(rowsWithBytes(LetterKind::Incoming, 7), 1);
        QCOMPARE(namedFiles(LetterKind::Incoming, 7).size(), 1);

        // And back: both still there, each read from where its bytes are.
        Session::picturesInFolder = false;
        QVERIFY(set.loadFromLetter(LetterKind::Incoming, 7));
        const QList<AttachmentRow> rows = set.rows();
        QCOMPARE(rows.size(), 2);
        QVERIFY(!set.image(rows.at(0).id).isNull());
        QVERIFY(!set.image(rows.at(1).id).isNull());
        QCOMPARE(setShows(set),
                 (QList<Shown>{{QStringLiteral("در بانك"), inRow}, {QStringLiteral("در فايل"), inFile}}));
    }

    void missingFileShowsNoPicture()
    {
        // A row whose file is gone: no bytes, no picture, and the set says it is not complete.
        if (!open(QStringLiteral("sqlite"), true))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        qint64 id = 0;
        QVERIFY(set.add(picture("PNG", qRgb(3, 3, 3)), QStringLiteral("الف"), &id));
        QVERIFY(set.isComplete());
        QVERIFY(QFile::remove(QDir(set.folder()).filePath(attachmentFileName(set.rows().at(0).fileNumber))));
        QByteArray bytes;
        QVERIFY(!set.readBytes(id, bytes));
        QVERIFY(set.image(id).isNull());
        QVERIFY(!set.isComplete());
        QVERIFY(m_messages->messages.isEmpty());
        // Bytes that are no picture read as bytes, but as no picture.
        QVERIFY(set.replace(id, QByteArray("not a picture"), QStringLiteral("ب")));
        QVERIFY(set.image(id).isNull());
    }

    void setNumbersFitTheirColumn_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("workstation");
        for (const char *engine : {"sqlite", "psql"})
            for (const int ws : {1, 9, 21, 22, 215, 99999, std::numeric_limits<qint32>::max()})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(engine)).arg(ws)))
                    << QString::fromLatin1(engine) << ws;
    }
    void setNumbersFitTheirColumn()
    {
        QFETCH(QString, engine);
        QFETCH(int, workstation);
        if (!open(engine, false))
            return;
        Session::workstationId = workstation;
        QList<std::shared_ptr<AttachmentSet>> sets;
        QSet<qint64> numbers;
        for (int i = 0; i < 20; ++i) {
            auto set = std::make_shared<AttachmentSet>();
            QVERIFY(set->renew());
            const qint64 n = set->number();
            QVERIFY(n > 0 && n <= std::numeric_limits<qint32>::max());
            if (workstation == 1) {
                // The workstation's number, the digit 2, seven digits.
                const QString text = QString::number(n);
                QCOMPARE(text.size(), 9);
                QVERIFY(text.startsWith(QStringLiteral("12")));
            }
            // The column takes it.
            QVERIFY(set->add(picture("PNG", qRgb(i, i, i)), QString::number(i)));
            QCOMPARE(set->count(), 1);
            numbers.insert(n);
            sets << set;
        }
        QCOMPARE(numbers.size(), 20);
    }

    void thumbnailsStoredWhenPagesAreAdded_data() { addModeRows(); }
    void thumbnailsStoredWhenPagesAreAdded()
    {
        QFETCH(QString, engine);
        QFETCH(bool, files);
        if (!open(engine, files))
            return;
        // A tall page (as a scan is) and a wide one, each of its own colour.
        QImage tall(300, 420, QImage::Format_RGB32), wide(400, 100, QImage::Format_RGB32);
        tall.fill(qRgb(200, 30, 30));
        wide.fill(qRgb(30, 30, 200));
        auto set = std::make_unique<AttachmentSet>();
        QVERIFY(set->renew());
        qint64 fromForm = 0, fromBytes = 0;
        // As the one-attachment window adds a page: with the thumbnail of the picture in hand ...
        QVERIFY(set->add(pictureToPng(tall), QStringLiteral("بلند"), &fromForm,
                         fitThumbnail(tall, ThumbnailCache::size())));
        // ... and with the bytes alone.
        QVERIFY(set->add(pictureToPng(wide), QStringLiteral("پهن"), &fromBytes));
        const QSize box = ThumbnailCache::size();
        const QList<QPair<qint64, QRgb>> pages{{fromForm, qRgb(200, 30, 30)}, {fromBytes, qRgb(30, 30, 200)}};
        for (const auto &[id, colour] : pages) {
            const QImage kept = keptThumbnail(QStringLiteral("D_PIC_TMP"), QStringLiteral("ID_T_Pic"), id);
            QVERIFY(!kept.isNull());
            QVERIFY(kept.width() <= box.width() && kept.height() <= box.height());
            QVERIFY(kept.width() == box.width() || kept.height() == box.height());
            QCOMPARE(kept.pixel(kept.width() / 2, kept.height() / 2), colour);
        }

        // Saved into the letter, the thumbnails go along; a letter opened again has them at once,
        // read in one statement, no page decoded.
        QVERIFY(saveLetter(*set, LetterKind::Incoming, 0, 7, [] { return newIncoming(7); }));
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM D_V_PIC WHERE Code_Vr = 7 AND Pic_Thumb IS "
                                           "NOT NULL"))
                     .toInt(),
                 2);
        set = std::make_unique<AttachmentSet>();
        QVERIFY(set->loadFromLetter(LetterKind::Incoming, 7));
        const QList<AttachmentRow> rows = set->rows();
        QCOMPARE(rows.size(), 2);
        for (int i = 0; i < rows.size(); ++i) {
            QVERIFY(set->thumbnails().has(rows.at(i).id));
            QVERIFY(!set->thumbnails().isWaiting(rows.at(i).id));
            const QImage shown = set->thumbnails().thumbnail(rows.at(i).id);
            QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2), pages.at(i).second);
        }

        // A page replaced takes the new picture's thumbnail, in the row and into the letter.
        QVERIFY(set->replace(rows.at(0).id, pictureToPng(wide), QStringLiteral("پهن")));
        QCOMPARE(
            keptThumbnail(QStringLiteral("D_PIC_TMP"), QStringLiteral("ID_T_Pic"), rows.at(0).id).pixel(0, 0),
            qRgb(30, 30, 200));
        QVERIFY(saveLetter(*set, LetterKind::Incoming, 7, 7, [] { return true; }));
        const qint64 first =
            queryValue(QStringLiteral("SELECT MIN(ID_VPey) FROM D_V_PIC WHERE Code_Vr = 7")).toLongLong();
        QCOMPARE(keptThumbnail(QStringLiteral("D_V_PIC"), QStringLiteral("ID_VPey"), first).pixel(0, 0),
                 qRgb(30, 30, 200));
        QVERIFY(m_messages->messages.isEmpty());
    }

    void olderRowGetsItsThumbnailOnFirstView_data() { addModeRows(); }
    void olderRowGetsItsThumbnailOnFirstView()
    {
        QFETCH(QString, engine);
        QFETCH(bool, files);
        if (!open(engine, files))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        QVERIFY(set.add(picture("PNG", qRgb(10, 160, 10)), QStringLiteral("قديمي")));
        QVERIFY(set.add(picture("JPEG", qRgb(250, 250, 250)), QStringLiteral("قديمي")));
        QVERIFY(saveLetter(set, LetterKind::Incoming, 0, 7, [] { return newIncoming(7); }));
        // The letter's rows as older data has them: no thumbnail.
        QVERIFY(execCommand(QStringLiteral("UPDATE D_V_PIC SET Pic_Thumb = NULL")));

        // Opened: not there at once, made from the pages in the background ...
        QVERIFY(set.loadFromLetter(LetterKind::Incoming, 7));
        const QList<AttachmentRow> rows = set.rows();
        QCOMPARE(rows.size(), 2);
        QVERIFY(!set.thumbnails().has(rows.at(0).id));
        for (const AttachmentRow &row : rows)
            QTRY_VERIFY(set.thumbnails().has(row.id));
        QCOMPARE(set.thumbnails().thumbnail(rows.at(0).id).pixel(0, 0), qRgb(10, 160, 10));
        // ... and kept with the set's rows and the letter's own.
        for (const AttachmentRow &row : rows)
            QVERIFY(!keptThumbnail(QStringLiteral("D_PIC_TMP"), QStringLiteral("ID_T_Pic"), row.id).isNull());
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM D_V_PIC WHERE Code_Vr = 7 AND Pic_Thumb IS "
                                           "NOT NULL"))
                     .toInt(),
                 2);

        // The next opening reads them: nothing is made again.
        QVERIFY(set.loadFromLetter(LetterKind::Incoming, 7));
        for (const AttachmentRow &row : set.rows())
            QVERIFY(set.thumbnails().has(row.id) && !set.thumbnails().isWaiting(row.id));
        QVERIFY(m_messages->messages.isEmpty());
    }

    void leftoversOfEndedWindowsGo_data() { addEngineRows(); }
    void leftoversOfEndedWindowsGo()
    {
        QFETCH(QString, engine);
        if (!open(engine, true))
            return;
        AttachmentSet live;
        QVERIFY(live.renew());
        QVERIFY(live.add(picture("PNG", qRgb(7, 7, 7)), QStringLiteral("زنده")));

        // A window of a program that ended without closing: its lock is stale.
        QVERIFY(QDir().mkpath(setsFolder()));
        const qint64 dead = live.number() + 1, orphan = live.number() + 2;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--hold-set"), QDir(setsFolder()).filePath(QString::number(dead))});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(
            QFileInfo::exists(QDir(setsFolder()).filePath(QString::number(dead) + QStringLiteral(".lock"))));
        // ... and a folder whose lock is gone altogether.
        QVERIFY(QDir().mkpath(QDir(setsFolder()).filePath(QString::number(orphan))));
        for (const qint64 n : {dead, orphan})
            QVERIFY(execCommand(QStringLiteral("INSERT INTO D_PIC_TMP (Matn, ID_Sys, ID_Tmp_Pic, Pic_Dir) "
                                               "VALUES ('x', ?, ?, '1')"),
                                {Session::workstationId, n}));
        // Another workstation's set of the same number is not this machine's to remove.
        QVERIFY(execCommand(QStringLiteral("INSERT INTO D_PIC_TMP (Matn, ID_Sys, ID_Tmp_Pic, Pic_Dir) "
                                           "VALUES ('x', ?, ?, '1')"),
                            {Session::workstationId + 1, dead}));
        // A set whose folder and lock were lost altogether (a cleaned temporary folder): its rows
        // alone are left.
        const qint64 lost = live.number() + 3;
        QVERIFY(execCommand(QStringLiteral("INSERT INTO D_PIC_TMP (Matn, ID_Sys, ID_Tmp_Pic, Pic_Dir) "
                                           "VALUES ('x', ?, ?, '1')"),
                            {Session::workstationId, lost}));
        // A window of another user of this machine: its folder and lock are in that user's own
        // temporary folder, out of sight; its claim in the database keeps it.
        QTemporaryDir otherUser;
        setAttachmentSetsRootOverride(otherUser.path());
        AttachmentSet otherUsersWindow;
        QVERIFY(otherUsersWindow.renew());
        QVERIFY(otherUsersWindow.add(picture("PNG", qRgb(8, 8, 8)), QStringLiteral("زنده")));
        setAttachmentSetsRootOverride(m_sets->path());

        AttachmentSet::removeLeftovers(SqlContext::main());
        QCOMPARE(entries(setsFolder()),
                 (QStringList{QString::number(live.number()),
                              QString::number(live.number()) + QStringLiteral(".lock")}));
        QCOMPARE(tempRows(), 3);
        QCOMPARE(live.count(), 1);
        QCOMPARE(otherUsersWindow.count(), 1);
        QVERIFY(otherUsersWindow.isComplete());
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM D_PIC_TMP WHERE ID_Sys = ?"),
                            {Session::workstationId + 1})
                     .toInt(),
                 1);
        QVERIFY(live.isComplete());
        // The live sets are still held: the next removal leaves them too.
        AttachmentSet::removeLeftovers(SqlContext::main());
        QCOMPARE(live.count(), 1);
        QCOMPARE(otherUsersWindow.count(), 1);
    }

    void setsFolderIsPrivate()
    {
        setAttachmentSetsRootOverride(QString());
        const QString root = attachmentSetsRoot();
        QVERIFY(!root.isEmpty());
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(root).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(int(info.st_mode & 0777), 0700);
        QCOMPARE(info.st_uid, ::geteuid());
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--hold-set") {
        QCoreApplication app(argc, argv);
        return holdAndDie(app.arguments().mid(2));
    }
    QApplication app(argc, argv);
    tst_attachmentstore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_attachmentstore.moc"
