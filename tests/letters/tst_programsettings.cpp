// The program settings: what the window stores and what it refuses, the logo's bytes, the
// picture folder's rules, and what the running program takes from a save at once. Where the
// test runs as root, a folder the user may not write is tried by a child process that has
// given up root (uid 65534), since root may write anywhere.
#include "CommandOpener.h"
#include "DataAccess.h"
#include "FormFramework.h"
#include "MainWindow.h"
#include "PictureBytes.h"
#include "ProgramSettings.h"
#include "ProgramSettingsForm.h"
#include "Rights.h"
#include "Session.h"
#include "WidgetTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <grp.h>
#include <unistd.h>

namespace {

// Serves as both the group id and the user id the probe child switches to, so after the switch the
// child holds neither root's user nor root's group.
constexpr uid_t Nobody = 65534;

// A picture file made here, in `format`, with its bytes as written.
QByteArray writePicture(const QString &path, const char *format, QRgb colour)
{
    // The picture is always 64 by 40 and filled with one colour, so its bytes depend only on the
    // format and the colour; the tests compare stored columns with these exact bytes.
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(colour);
    QImageWriter writer(path, format);
    // A failed write, or a file that cannot be reopened, gives an empty array, which callers catch
    // with an isEmpty check.
    if (!writer.write(image))
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QLineEdit *box(QWidget *form, int index)
{
    // Counts the form's text boxes in the order textBoxAt gives them; roundTrip checks boxes 0 to
    // 8, and box 8 is the one the tests fill with the picture folder.
    return textBoxAt(form, index);
}

// The settings row's columns, by name.
QVariant column(const char *name)
{
    // Reads from the settings row whose ID_ST is -10. The name is pasted into the SQL text, so
    // only the fixed column names of this file are passed. The tests read an invalid QVariant as a
    // Null column.
    return queryValue(QStringLiteral("SELECT %1 FROM D_Setting WHERE ID_ST = -10").arg(QLatin1String(name)));
}

// Makes one row for each engine and each case, named like "sqlite: folder"; for example, fifteen
// folder cases give thirty rows. The engine goes in first and the case's filler appends the rest,
// so each _data slot must declare "engine" as its first column.
void addEngineCases(const QList<std::pair<const char *, std::function<void(QTestData &)>>> &cases)
{
    for (const char *engine : {"sqlite", "psql"})
        for (const auto &[name, fill] : cases) {
            QTestData &row = QTest::newRow(
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(name))));
            row << QString::fromLatin1(engine);
            fill(row);
        }
}

// The file dialog a click on the logo opens: its title, and the file typed into it.
void chooseFile(ModalScript &script, const QString &path, QString *title)
{
    // Queues a handler for the next file dialog the script meets. The title is copied before
    // anything else, so it is known even when the dialog is cancelled.
    script.next<QFileDialog>([path, title](QFileDialog *dialog) {
        *title = dialog->windowTitle();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Puts the full path in the dialog's file name box and accepts, so the dialog returns that
        // file just as if it had been picked from the list.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

// Probe mode: whether this user may keep attachments in the folder.
int runProbe(const QStringList &args)
{
    // Prints 1 or 0 and a newline, which the parent compares after trimming. The exit code here is
    // always 0, so a nonzero code means the child stopped before the probe ran, such as 97 from
    // the rights drop.
    std::printf("%d\n", int(pictureFolderUsable(args.value(0))));
    return 0;
}

} // namespace

// Each _data slot feeds the slot of the same name. cleanup runs after every row and drops the
// database, resets the user and clears fullRights, so each row starts from a fresh database.
class tst_programsettings : public QObject
{
    Q_OBJECT

private:
    // Scratch folder for pictures and files, shared by every row and removed when the test object
    // is destroyed.
    QTemporaryDir m_dir;

    // On failure it records a failed check with the reason and returns false, so the caller
    // returns at once. fullRights is set here and cleared by cleanup; savedThroughTheMenu clears
    // it again itself.
    bool open(const QString &engine)
    {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        Session::fullRights = true;
        return true;
    }

private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        loadCatalogue();
        // Every row writes into this folder, so a folder that could not be made stops the whole
        // run here.
        QVERIFY(m_dir.isValid());
    }
    void cleanup()
    {
        resetCurrentUser();
        Session::fullRights = false;
        dropTestDatabase();
    }

    void roundTrip_data() { addEngineRows(); }
    void roundTrip()
    {
        QFETCH(QString, engine);
        if (!open(engine))
            return;
        // The folder must exist before the save, since a ticked folder that is missing is refused.
        const QString pictures = m_dir.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(pictures));
        const QByteArray logo =
            writePicture(m_dir.filePath(QStringLiteral("logo.png")), "PNG", qRgb(20, 90, 160));
        QVERIFY(!logo.isEmpty());
        MessageRecorder recorder;

        ProgramSettingsForm form;
        QVERIFY(showActive(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("تنظيمات برنامه"));
        // On a fresh database all nine boxes start enabled and empty.
        for (int i = 0; i < 9; ++i)
            QVERIFY(box(&form, i)->isEnabled() && box(&form, i)->text().isEmpty());
        QCOMPARE(box(&form, 0)->maxLength(), 100);
        QCOMPARE(box(&form, 1)->maxLength(), 300);
        QCOMPARE(box(&form, 5)->maxLength(), 50);
        QCOMPARE(box(&form, 8)->maxLength(), 300);

        // Enter leaves an empty name where it is, then walks the boxes to Save.
        box(&form, 0)->setFocus();
        // Enter in an empty name box keeps focus there instead of moving on.
        pressEnter(box(&form, 0));
        QCOMPARE(QApplication::focusWidget(), box(&form, 0));
        // Eight texts for boxes 0 to 7, with boxes 3 and 7 left empty. The name has blanks around
        // it, which the save trims.
        const QStringList texts{QStringLiteral("  شركت نمونه  "), QStringLiteral("تهران، خيابان آزادي"),
                                QStringLiteral("شماره پرونده"),   QString(),
                                QStringLiteral("واحد ارجاع"),     QStringLiteral("شماره قرارداد"),
                                QStringLiteral("مبلغ"),           QString()};
        for (int i = 0; i < texts.size(); ++i) {
            box(&form, i)->setFocus();
            typeText(box(&form, i), texts.at(i));
            pressEnter(box(&form, i));
            // Enter moves to the next box for boxes 0 to 6. Enter in box 7 jumps to Save and skips
            // the folder box 8.
            QCOMPARE(QApplication::focusWidget(),
                     i < 7 ? static_cast<QWidget *>(box(&form, i + 1)) : child<QWidget>(&form, "cmdSave"));
        }
        QString title;
        {
            // The handler must be queued before the click, because the dialog is modal and the
            // click returns only after it closes.
            ModalScript script;
            chooseFile(script, m_dir.filePath(QStringLiteral("logo.png")), &title);
            QTest::mouseClick(child<QLabel>(&form, "PicI_0"), Qt::LeftButton);
        }
        QCOMPARE(title, QStringLiteral("انتخاب تصوير"));
        QVERIFY(!child<QLabel>(&form, "PicI_0")->pixmap().isNull());
        // Ticking the box keeps pictures in the folder, so the save stores IS_Dir 1 and checks the
        // folder typed below.
        QTest::mouseClick(child<QCheckBox>(&form, "CheBox_0"), Qt::LeftButton);
        box(&form, 8)->setFocus();
        // The slash typed at the end is dropped in the stored Pic_Dir.
        typeText(box(&form, 8), pictures + QLatin1Char('/'));
        // Ctrl+S saves just as the Save button does; QTRY_VERIFY waits until the form has closed.
        QTest::keyClick(box(&form, 8), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!form.isVisible());
        QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));
        QVERIFY(form.wasSaved());

        QCOMPARE(column("Name_Company").toString(), QStringLiteral("شركت نمونه"));
        QCOMPARE(column("Add_Company").toString(), texts.at(1));
        QCOMPARE(column("DM_VX1").toString(), texts.at(2));
        // Boxes 3 and 7 were left empty, so DM_VX2 and DID_D_SX1 store empty text.
        QCOMPARE(column("DM_VX2").toString(), QString());
        QCOMPARE(column("DID_D_VX1").toString(), texts.at(4));
        QCOMPARE(column("DM_SX1").toString(), texts.at(5));
        QCOMPARE(column("DM_SX2").toString(), texts.at(6));
        QCOMPARE(column("DID_D_SX1").toString(), QString());
        QCOMPARE(column("IS_Dir").toInt(), 1);
        QCOMPARE(column("Pic_Dir").toString(), pictures);
        QCOMPARE(column("Pic_Logo").toByteArray(), logo);
        // Size_Logo holds the byte length of the stored logo.
        QCOMPARE(column("Size_Logo").toInt(), logo.size());
        // The save updated the one existing row rather than adding a second.
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM D_Setting")).toInt(), 1);

        // What the letter forms read when they open.
        ProgramSettings read;
        QVERIFY(readProgramSettings(SqlContext::main(), read));
        // incoming.text1 comes from DM_VX1 (box 2), and outgoing.text2 from DM_SX2 (box 6).
        QCOMPARE(read.incoming.text1, texts.at(2));
        QVERIFY(read.incoming.text2.isEmpty()); // that field is off
        QCOMPARE(read.outgoing.text2, texts.at(6));
        QVERIFY(read.logo.isEmpty()); // not asked for

        // Opened again, the window shows what was stored; Esc leaves without storing.
        ProgramSettingsForm again;
        QVERIFY(showActive(&again));
        // The reopened form shows the trimmed name and the folder without its closing slash.
        QCOMPARE(box(&again, 0)->text(), QStringLiteral("شركت نمونه"));
        QCOMPARE(box(&again, 8)->text(), pictures);
        QVERIFY(child<QCheckBox>(&again, "CheBox_0")->isChecked());
        QVERIFY(!child<QLabel>(&again, "PicI_0")->pixmap().isNull());
        QCOMPARE(again.logo(), logo);
        box(&again, 0)->setFocus();
        typeText(box(&again, 0), QStringLiteral("تغيير"));
        // Esc closes the form with nothing stored, so the database keeps the earlier name.
        QTest::keyClick(box(&again, 0), Qt::Key_Escape);
        QVERIFY(!again.isVisible());
        QVERIFY(!again.wasSaved());
        QCOMPARE(column("Name_Company").toString(), QStringLiteral("شركت نمونه"));
    }

    // A settings row missing (an old database) is made by the first save.
    void missingRowIsMade_data() { addEngineRows(); }
    void missingRowIsMade()
    {
        QFETCH(QString, engine);
        if (!open(engine))
            return;
        // With the row deleted, the save has to insert a new one rather than update it.
        QVERIFY(execCommand(QStringLiteral("DELETE FROM D_Setting")));
        MessageRecorder recorder;
        ProgramSettingsForm form;
        QVERIFY(showActive(&form));
        box(&form, 0)->setFocus();
        typeText(box(&form, 0), QStringLiteral("دبيرخانه"));
        clickButton(&form, "cmdSave");
        QVERIFY(recorder.messages.isEmpty());
        QCOMPARE(column("Name_Company").toString(), QStringLiteral("دبيرخانه"));
        // No logo was chosen, so Pic_Logo stays Null in the new row.
        QVERIFY(!column("Pic_Logo").isValid()); // Null
    }

    void pictureFolder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("typed"); // %1: an existing folder of the test
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("stored");
        // Builds a filler for one case. "%1" in typed and stored is later replaced by the test's
        // store folder.
        auto row = [](bool ticked, const char *typed, bool saved, const char *stored) {
            return [=](QTestData &r) {
                r << ticked << QString::fromUtf8(typed) << saved << QString::fromUtf8(stored);
            };
        };
        // Ticked rows must name an existing, writable, absolute folder other than the root;
        // slashes, backslashes and blanks at the end are trimmed. Unticked rows are trimmed but
        // never checked, so " no/such/place/ " is stored as "no/such/place".
        addEngineCases({
            {"folder", row(true, "%1", true, "%1")},
            {"trailing slash", row(true, "%1/", true, "%1")},
            {"trailing backslash", row(true, "%1\\", true, "%1")},
            {"blanks around", row(true, "  %1/  ", true, "%1")},
            {"missing folder", row(true, "%1/missing", false, "")},
            {"a file", row(true, "%1/file.txt", false, "")},
            {"root", row(true, "/", false, "")},
            {"root twice", row(true, "//", false, "")},
            {"link to the root", row(true, "%1/root-link", false, "")},
            {"relative", row(true, "pictures", false, "")},
            {"empty", row(true, "", false, "")},
            {"read-only file system", row(true, "/proc", false, "")},
            {"unticked, missing", row(false, " no/such/place/ ", true, "no/such/place")},
            {"unticked, root", row(false, "/", true, "/")},
            {"unticked, empty", row(false, "", true, "")},
        });
    }
    void pictureFolder()
    {
        QFETCH(QString, engine);
        QFETCH(bool, ticked);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, stored);
        if (!open(engine))
            return;
        // The store folder holds file.txt and root-link as targets for the "a file" and "link to
        // the root" cases. These are the two entries a successful ticked save must leave as the
        // only ones.
        const QString folder = m_dir.filePath(QStringLiteral("store"));
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFile::link(QStringLiteral("/"), folder + QStringLiteral("/root-link"));
        typed.replace(QStringLiteral("%1"), folder);
        stored.replace(QStringLiteral("%1"), folder);
        // Database and Session both start at "old" with the folder unticked, so a refused save can
        // be seen leaving all of them untouched.
        QVERIFY(execCommand(QStringLiteral("UPDATE D_Setting SET Pic_Dir = ?, IS_Dir = 0"),
                            {QStringLiteral("old")}));
        Session::pictureFolder = QStringLiteral("old");

        MessageRecorder recorder;
        ProgramSettingsForm form;
        QVERIFY(showActive(&form));
        // Space ticks the box from its unticked start; unticked rows leave it off.
        if (ticked)
            QTest::keyClick(child<QCheckBox>(&form, "CheBox_0"), Qt::Key_Space);
        QCOMPARE(child<QCheckBox>(&form, "CheBox_0")->isChecked(), ticked);
        box(&form, 8)->setFocus();
        box(&form, 8)->clear();
        typeText(box(&form, 8), typed);
        clickButton(&form, "cmdSave");

        if (saved) {
            QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));
            QVERIFY(!form.isVisible());
            QCOMPARE(column("Pic_Dir").toString(), stored);
            QCOMPARE(column("IS_Dir").toInt(), ticked ? 1 : 0);
            // A successful save also updates Session at once, with the same normalized folder.
            QCOMPARE(Session::pictureFolder, stored);
            QCOMPARE(Session::picturesInFolder, ticked);
            // Trying the folder leaves nothing behind in it.
            if (ticked)
                QCOMPARE(
                    QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
        } else {
            // A refused save shows exactly one message and keeps the form open, with focus and the
            // typed text left in the folder box.
            QCOMPARE(recorder.messages.size(), 1);
            QCOMPARE(recorder.messages.constFirst().prompt, ProgramSettingsForm::BadFolderMessage);
            QCOMPARE(recorder.messages.constFirst().title, QStringLiteral("تنظيمات برنامه"));
            QVERIFY(form.isVisible());
            QCOMPARE(QApplication::focusWidget(), box(&form, 8));
            QCOMPARE(box(&form, 8)->text(), typed);
            QCOMPARE(column("Pic_Dir").toString(), QStringLiteral("old"));
            QCOMPARE(column("IS_Dir").toInt(), 0);
            QCOMPARE(Session::pictureFolder, QStringLiteral("old"));
            QVERIFY(!Session::picturesInFolder);
        }
    }

    // A folder whose mode lets this user read but not write: tried as an ordinary user.
    void folderWithoutWriteRight_data()
    {
        QTest::addColumn<QFileDevice::Permissions>("mode");
        QTest::addColumn<bool>("usable");
        const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Without write for owner, group or others, this user cannot write even as owner, unless
        // it is root, which is why the child drops root.
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QTest::newRow("read and enter only") << QFileDevice::Permissions(readOnly) << false;
        QTest::newRow("writable by everyone") << QFileDevice::Permissions(all) << true;
    }
    void folderWithoutWriteRight()
    {
        QFETCH(QFileDevice::Permissions, mode);
        QFETCH(bool, usable);
        // The test's own folders are private: this one every user may enter.
        QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/velor-pictures-XXXXXX"));
        // Owner has full rights and others may only read and enter, so the child can reach probe
        // and pictures but cannot create files in shared itself.
        QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                         QFileDevice::ExeOther));
        const QString program = shared.filePath(QStringLiteral("probe"));
        // A copy of this test program is placed where the child can reach and run it, since the
        // build folder may be closed to that user.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString folder = shared.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, mode));

        QProcess p;
        // Only root drops rights; any other user already runs the probe without write rights to a
        // folder of the read-only mode.
        if (::geteuid() == 0)
            p.setChildProcessModifier([] {
                // Supplementary groups go first, and gid before uid, because after setuid the
                // process can no longer change its groups. Any failure exits with 97 before the
                // probe runs.
                if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                    ::_exit(97);
            });
        p.start(program, {QStringLiteral("--probe"), folder});
        // The child gets up to 60 seconds to finish.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()).trimmed(),
                 usable ? QStringLiteral("1") : QStringLiteral("0"));
        // Trying the folder must leave nothing in it, whichever answer the probe gave.
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void logo_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");   // chosen, in the test's folder; empty: cancelled
        QTest::addColumn<QString>("result"); // "none", "old" or "new"
        auto row = [](const char *action, const char *file, const char *result) {
            return [=](QTestData &r) {
                r << QString::fromLatin1(action) << QString::fromLatin1(file) << QString::fromLatin1(result);
            };
        };
        addEngineCases({
            {"removed by its button", row("remove", "", "none")},
            {"removed from its menu", row("remove menu", "", "none")},
            {"a JPEG clicked in", row("click", "new.jpg", "new")},
            {"a JPEG chosen by keyboard", row("button", "new.jpg", "new")},
            {"a text file", row("button", "notes.txt", "old")},
            {"cancelled", row("button", "", "old")},
        });
    }
    void logo()
    {
        QFETCH(QString, engine);
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(QString, result);
        if (!open(engine))
            return;
        // The old PNG is stored before the form opens; new.jpg is a JPEG, and notes.txt is plain
        // text the form must refuse.
        const QByteArray old =
            writePicture(m_dir.filePath(QStringLiteral("old.png")), "PNG", qRgb(200, 30, 30));
        const QByteArray fresh =
            writePicture(m_dir.filePath(QStringLiteral("new.jpg")), "JPEG", qRgb(30, 160, 60));
        QFile notes(m_dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture\n");
        notes.close();
        QVERIFY(execCommand(QStringLiteral("UPDATE D_Setting SET Pic_Logo = ?, Size_Logo = ?"),
                            {old, int(old.size())}));
        const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
        QString expectedMessage;
        // For a refused file the expected message is taken from readPictureFile itself, so the
        // form must show exactly what that function reports.
        if (result == QLatin1String("old") && !path.isEmpty()) {
            PictureFile unused;
            QVERIFY(!readPictureFile(path, unused, expectedMessage));
        }

        MessageRecorder recorder;
        ProgramSettingsForm form;
        QVERIFY(showActive(&form));
        QCOMPARE(form.logo(), old);
        auto *removeButton = child<QPushButton>(&form, "cmdRemoveLogo");
        // Remove is enabled because the stored logo is loaded.
        QVERIFY(removeButton->isEnabled());
        QString title;
        if (action == QLatin1String("remove")) {
            removeButton->setFocus();
            // Return on the focused button presses it; once the logo is gone the button is
            // disabled.
            QTest::keyClick(removeButton, Qt::Key_Return);
            QVERIFY(!removeButton->isEnabled());
        } else if (action == QLatin1String("remove menu")) {
            const auto actions = child<QLabel>(&form, "PicI_0")->actions();
            // The logo label carries two actions, and the second one removes the logo.
            QCOMPARE(actions.size(), 2);
            QCOMPARE(actions.at(1)->text(), QStringLiteral("حذف آرم"));
            actions.at(1)->trigger();
        } else {
            ModalScript script;
            chooseFile(script, path, &title);
            if (action == QLatin1String("click")) {
                QTest::mouseClick(child<QLabel>(&form, "PicI_0"), Qt::LeftButton);
            } else {
                auto *choose = child<QPushButton>(&form, "cmdChooseLogo");
                choose->setFocus();
                QTest::keyClick(choose, Qt::Key_Return);
            }
        }
        // The refusal message comes while choosing; it is cleared so that the save itself must
        // show none.
        if (!expectedMessage.isEmpty()) {
            QCOMPARE(recorder.messages.size(), 1);
            QCOMPARE(recorder.messages.constFirst().prompt, expectedMessage);
            recorder.clear();
        }
        clickButton(&form, "cmdSave");
        QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));

        const QVariant bytes = column("Pic_Logo");
        const QVariant size = column("Size_Logo");
        if (result == QLatin1String("none")) {
            QVERIFY(!bytes.isValid()); // Null
            QVERIFY(!size.isValid());
        } else {
            const QByteArray expected = result == QLatin1String("new") ? fresh : old;
            QCOMPARE(bytes.toByteArray(), expected);
            QCOMPARE(size.toInt(), expected.size());
        }
        // Bytes and size become Null together, and only when the logo was removed.
        QVERIFY(queryValue(QStringLiteral("SELECT COUNT(*) FROM D_Setting WHERE Pic_Logo IS NULL AND "
                                          "Size_Logo IS NULL"))
                    .toInt() == (result == QLatin1String("none") ? 1 : 0));
    }

    // The menu command: the right, then Session:: and the main window's caption at once.
    void savedThroughTheMenu_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("save");
        addEngineCases({
            {"saved", [](QTestData &r) { r << true << true; }},
            {"left by Exit", [](QTestData &r) { r << true << false; }},
            {"without the right", [](QTestData &r) { r << false << false; }},
        });
    }
    void savedThroughTheMenu()
    {
        QFETCH(QString, engine);
        QFETCH(bool, right);
        QFETCH(bool, save);
        if (!open(engine))
            return;
        // fullRights is cleared so the menu's right check applies. User 12 gets form rights
        // holding 99 when the row has the right and 70 when it does not.
        Session::fullRights = false;
        CurrentUser::code = 12;
        CurrentUser::formRights = splitFormRights(encodeFormRights(right ? QList<int>{99} : QList<int>{70}));
        const QString folder = m_dir.filePath(QStringLiteral("attachments"));
        QVERIFY(QDir().mkpath(folder));
        Session::companyName = QStringLiteral("قديم");
        MainWindow w;
        // The save updates the main window's caption through Session::mainForm; it is reset at the
        // end because w is destroyed with this scope.
        Session::mainForm = &w;
        QCOMPARE(w.windowTitle(), ProgramTitle + QStringLiteral(" - قديم"));
        MessageRecorder recorder;
        {
            ModalScript script;
            if (right)
                script.next<ProgramSettingsForm>([&](ProgramSettingsForm *form) {
                    // Fills boxes 0 to 7 in order, the same layout roundTrip typed box by box.
                    fillTextBoxes(form, {QStringLiteral("اداره كل اسناد"), QStringLiteral("شيراز"), QString(),
                                         QString(), QString(), QStringLiteral("شماره قرارداد"),
                                         QStringLiteral("مبلغ"), QStringLiteral("پروژه")});
                    QTest::keyClick(child<QCheckBox>(form, "CheBox_0"), Qt::Key_Space);
                    box(form, 8)->setFocus();
                    typeText(box(form, 8), folder);
                    if (save)
                        clickButton(form, "cmdSave");
                    else
                        clickButton(form, "cmdExit");
                });
            // Triggering the menu action opens the settings form modally, and the queued handler
            // runs inside it. Without the right no form opens and no handler is queued.
            w.findChild<QAction *>(QStringLiteral("MNU_K_Tarif_4"))->trigger();
        }
        QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));
        if (save) {
            QCOMPARE(w.windowTitle(), ProgramTitle + QStringLiteral(" - اداره كل اسناد"));
            QCOMPARE(Session::companyName, QStringLiteral("اداره كل اسناد"));
            QCOMPARE(Session::companyAddress, QStringLiteral("شيراز"));
            QCOMPARE(Session::outgoingExtraLabel1, QStringLiteral("شماره قرارداد"));
            QCOMPARE(Session::outgoingExtraLabel2, QStringLiteral("مبلغ"));
            QCOMPARE(Session::outgoingExtraListLabel, QStringLiteral("پروژه"));
            QVERIFY(Session::picturesInFolder);
            QCOMPARE(Session::pictureFolder, folder);
        } else {
            QCOMPARE(w.windowTitle(), ProgramTitle + QStringLiteral(" - قديم"));
            QCOMPARE(Session::companyName, QStringLiteral("قديم"));
            QVERIFY(!Session::picturesInFolder);
            QVERIFY(Session::pictureFolder.isEmpty());
            // Exit and a missing right both leave the stored name empty, as on the fresh database.
            QCOMPARE(column("Name_Company").toString(), QString());
        }
        Session::mainForm = nullptr;
    }
};

int main(int argc, char **argv)
{
    // "--probe" as the first argument runs only the probe, with a QCoreApplication and no windows.
    // mid(2) drops the program path and the flag, leaving the folder.
    if (argc > 1 && qstrcmp(argv[1], "--probe") == 0) {
        QCoreApplication app(argc, argv);
        return runProbe(app.arguments().mid(2));
    }
    // Any other start runs the Qt Test slots, which need a full QApplication for the forms.
    QApplication app(argc, argv);
    tst_programsettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programsettings.moc"
