// The attachment windows driven by clicks and keys: the list with three rows and their
// thumbnails on both engines and in both storage modes, an empty list, a read-only list; the
// one-attachment window taking picture files (an unreadable one refused, the picture shown
// kept), saving twice, saving without a picture; a page scanned through SANE's test backend;
// printing that scales a page larger than the paper down; saving a picture to a file.
#include "AttachmentForm.h"
#include "AttachmentListForm.h"
#include "AttachmentSet.h"
#include "DataAccess.h"
#include "Framework.h"
#include "MessageBox.h"
#include "PictureBytes.h"
#include "PrinterDialog.h"
#include "Rights.h"
#include "ScanDialog.h"
#include "Session.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A page of `size` pixels at `dpi`, in one colour with a dark band, as `format` bytes.
QByteArray page(QSize size, int dpi, QRgb colour, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = size.height() / 3; y < size.height() / 3 + 4; ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return encoded(image, format);
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QTableView *listOf(QWidget *form)
{
    return child<QTableView>(form, "MSH");
}

QString cell(QWidget *form, int row, int column)
{
    return listOf(form)->model()->index(row, column).data().toString();
}

bool hasThumbnail(QWidget *form, int row)
{
    const QVariant v = listOf(form)->model()->index(row, 1).data(Qt::DecorationRole);
    return v.typeId() == QMetaType::QIcon && !v.value<QIcon>().isNull();
}

// Waits until the scan window's own listing has ended and shows `count` scanners.
bool listed(ScanDialog *dialog, int count)
{
    auto *scanners = child<QComboBox>(dialog, "cboScanner");
    auto *refresh = child<QPushButton>(dialog, "cmdRefresh");
    return QTest::qWaitFor([&] { return refresh->isEnabled() && scanners->count() == count; }, 30000);
}

// The images of a PDF as pdfimages lists them: width, height and horizontal pixels per inch.
struct PdfImage
{
    int width = 0, height = 0, xppi = 0;
};
QList<PdfImage> pdfImages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    p.waitForFinished(30000);
    QList<PdfImage> result;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 14 && f.at(2) == QLatin1String("image"))
            result.append({f.at(3).toInt(), f.at(4).toInt(), f.at(12).toInt()});
    }
    return result;
}

} // namespace

class tst_attachmentforms : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_saneConfig;
    std::unique_ptr<QTemporaryDir> m_pictures;

    bool open(const QString &engine, bool files)
    {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        // Opening answers its own messages; the program's windows answer from here on.
        installFrameworkHooks();
        m_pictures = std::make_unique<QTemporaryDir>();
        Session::picturesInFolder = files;
        Session::pictureFolder = m_pictures->path();
        CurrentUser::flags.fill(true);
        return true;
    }

    // A set holding pages of three colours, described "صفحه 1" ...
    void addPages(AttachmentSet &set, int count)
    {
        const QRgb colours[] = {qRgb(220, 40, 40), qRgb(40, 160, 40), qRgb(40, 40, 220), qRgb(120, 120, 0)};
        for (int i = 0; i < count; ++i)
            QVERIFY(set.add(page(QSize(170, 240), 96, colours[i % 4], i == 1 ? "JPEG" : "PNG"),
                            QStringLiteral("صفحه %1").arg(i + 1)));
    }

private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        installFrameworkHooks();
        loadCatalogue();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QVERIFY(m_dir.isValid() && m_saneConfig.isValid());
        setAttachmentSetsRootOverride(m_dir.filePath(QStringLiteral("sets")));
        // SANE reads its configuration once, when it starts: the test backend alone.
        writeFile(m_saneConfig.filePath(QStringLiteral("dll.conf")), "test\n");
        writeFile(m_saneConfig.filePath(QStringLiteral("test.conf")),
                  "number_of_devices 1\ntest-picture \"Color pattern\"\n");
        qputenv("SANE_CONFIG_DIR", m_saneConfig.path().toLocal8Bit());
    }

    void cleanup()
    {
        resetCurrentUser();
        dropTestDatabase();
    }

    void listShowsThreeRows_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("files");
        for (const char *engine : {"sqlite", "psql"})
            for (const bool files : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                    QLatin1String(engine), QLatin1String(files ? "files" : "database"))))
                    << QString::fromLatin1(engine) << files;
    }
    void listShowsThreeRows()
    {
        QFETCH(QString, engine);
        QFETCH(bool, files);
        if (!open(engine, files))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        addPages(set, 3);
        // Nothing on hand but what the rows keep, as in a set a letter was just loaded into.
        set.thumbnails().clear();

        AttachmentListForm form(set, false);
        // Every thumbnail is there as the list opens: none is made from its page.
        QVERIFY(form.thumbnailsReady());
        QSignalSpy changed(&form, &AttachmentListForm::dataChanged);
        QCOMPARE(form.objectName(), QStringLiteral("frm_D_Peyvast"));
        QCOMPARE(form.windowTitle(), QStringLiteral("الصاق ضمائم نامه"));
        QVERIFY(showActive(&form));
        QCOMPARE(form.attachmentCount(), 3);
        QTableView *grid = listOf(&form);
        QVERIFY(grid->isColumnHidden(0) && grid->isColumnHidden(2));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("تصوير"));
        QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("شرح ضميمه"));
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("رديف"));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(hasThumbnail(&form, row));
            QCOMPARE(cell(&form, row, 3), QStringLiteral("صفحه %1").arg(row + 1));
            QCOMPARE(listOf(&form)->model()->index(row, 4).data().toInt(), row + 1);
        }
        // They stay on hand in the set for the next opening.
        QVERIFY(!set.thumbnails().thumbnail(set.rows().at(2).id).isNull());

        // The preview follows the current row.
        QCOMPARE(form.selectedId(), set.rows().at(0).id);
        QTRY_COMPARE(form.previewImage().pixel(5, 5), qRgb(220, 40, 40));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(form.selectedId(), set.rows().at(2).id);
        QTRY_COMPARE(form.previewImage().pixel(5, 5), qRgb(40, 40, 220));

        // Enter edits the current row: a new description.
        ModalScript script;
        script.next<AttachmentForm>([](AttachmentForm *w) {
            auto *text = textBoxAt(w, 0);
            QCOMPARE(text->text(), QStringLiteral("صفحه 3"));
            QVERIFY(w->hasPicture());
            text->setFocus();
            text->selectAll();
            typeText(text, QStringLiteral("نامه ضميمه"));
            pressEnter(text); // a filled description moves on to Save
            QTRY_VERIFY(child<QPushButton>(w, "cmdSave")->hasFocus());
            clickButton(w, "cmdSave");
            clickButton(w, "cmdExit");
        });
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(cell(&form, 2, 3), QStringLiteral("نامه ضميمه"));
        QVERIFY(hasThumbnail(&form, 2));

        // Delete asks first; "خير" keeps the row, "تائيد" deletes it.
        script.next<MessageBox>([](MessageBox *box) {
            QCOMPARE(box->prompt(), QStringLiteral("آيا مايل به حذف نامه ضميمه هستيد؟"));
            clickButton(box, "cmdNO");
        });
        clickButton(&form, "cmdDelete");
        QCOMPARE(form.attachmentCount(), 3);
        script.answer(6);
        clickButton(&form, "cmdDelete");
        QCOMPARE(form.attachmentCount(), 2);
        QCOMPARE(set.count(), 2);
        QCOMPARE(changed.size(), 2);
        // Only the rows that are left have files.
        QCOMPARE(QDir(set.folder()).entryList(QDir::Files).size(), files ? 2 : 0);
    }

    void emptyListDoesNothing()
    {
        if (!open(QStringLiteral("sqlite"), false))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        AttachmentListForm form(set, false);
        QVERIFY(showActive(&form));
        QCOMPARE(form.attachmentCount(), 0);
        QVERIFY(form.thumbnailsReady());
        // No window opens, nothing is asked.
        for (const char *name : {"cmdEdit", "cmdDelete", "cmdPrint", "cmdSave"})
            clickButton(&form, name);
        QTableView *grid = listOf(&form);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(child<QPushButton>(&form, "cmdNew")->hasFocus());
        // Esc closes.
        QTest::keyClick(child<QPushButton>(&form, "cmdNew"), Qt::Key_Escape);
        QTRY_VERIFY(!form.isVisible());
    }

    void readOnlyListChangesNothing()
    {
        if (!open(QStringLiteral("sqlite"), true))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        addPages(set, 2);
        AttachmentListForm form(set, true);
        QVERIFY(showActive(&form));
        for (const char *name : {"cmdNew", "cmdEdit", "cmdDelete"})
            QVERIFY(!child<QPushButton>(&form, name)->isEnabled());
        QVERIFY(child<QPushButton>(&form, "cmdPrint")->isEnabled());
        QTableView *grid = listOf(&form);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->model()->index(0, 3)).center());
        QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(set.count(), 2);
    }

    void picturesFromFiles()
    {
        // Save, New, Save: two rows; a file that is no picture is refused by name and the
        // picture shown stays; Save without a picture asks for one.
        if (!open(QStringLiteral("sqlite"), true))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        const QByteArray jpeg = page(QSize(120, 160), 150, qRgb(10, 120, 200), "JPEG");
        const QByteArray tiff = page(QSize(60, 80), 72, qRgb(200, 200, 10), "TIFF");
        const QString jpegFile = writeFile(m_dir.filePath(QStringLiteral("نامه.jpg")), jpeg);
        const QString tiffFile = writeFile(m_dir.filePath(QStringLiteral("page.tif")), tiff);
        const QString textFile = writeFile(m_dir.filePath(QStringLiteral("note.png")), "only text");
        QVERIFY(!jpegFile.isEmpty() && !tiffFile.isEmpty() && !textFile.isEmpty());

        AttachmentListForm list(set, false);
        QVERIFY(showActive(&list));
        ModalScript script;
        script
            .next<AttachmentForm>([&](AttachmentForm *w) {
                QCOMPARE(w->objectName(), QStringLiteral("frm_D_Picture"));
                QVERIFY(w->isEditing());
                // Save without a picture.
                clickButton(w, "cmdSave");
                QVERIFY(w->isEditing());
                clickButton(w, "Command1");
                QCOMPARE(w->pictureBytes(), jpeg);
                // The text file, refused; the JPEG stays.
                clickButton(w, "Command1");
                QCOMPARE(w->pictureBytes(), jpeg);
                typeText(textBoxAt(w, 0), QStringLiteral("اول"));
                clickButton(w, "cmdSave");
                QVERIFY(!w->isEditing());
                clickButton(w, "cmdNew");
                QVERIFY(!w->hasPicture());
                clickButton(w, "Command1");
                typeText(textBoxAt(w, 0), QStringLiteral("دوم"));
                clickButton(w, "cmdSave");
                clickButton(w, "cmdExit");
            })
            .next<MessageBox>([](MessageBox *box) {
                QCOMPARE(box->prompt(), AttachmentForm::NoPictureMessage);
                clickButton(box, "cmdSelect");
            })
            .fileName(jpegFile)
            .fileName(textFile)
            .next<MessageBox>([](MessageBox *box) {
                QCOMPARE(box->prompt(), QStringLiteral("فايل \"note.png\" تصوير قابل خواندن نيست"));
                clickButton(box, "cmdSelect");
            })
            .fileName(tiffFile);
        clickButton(&list, "cmdNew");
        QCOMPARE(list.attachmentCount(), 2);
        // Each file's own bytes, nothing re-encoded.
        QByteArray first, second;
        QVERIFY(set.readBytes(set.rows().at(0).id, first));
        QVERIFY(set.readBytes(set.rows().at(1).id, second));
        QCOMPARE(first, jpeg);
        QCOMPARE(second, tiff);
        QCOMPARE(cell(&list, 1, 3), QStringLiteral("دوم"));
        // The new row is the current one.
        QCOMPARE(list.selectedId(), set.rows().at(1).id);
    }

    void scannedPageBecomesAnAttachment()
    {
        if (!open(QStringLiteral("sqlite"), false))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        AttachmentForm form(set, 0);
        QVERIFY(showActive(&form));
        // Enabled once SANE's listing found the test scanner.
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(&form, "Command2")->isEnabled(), 30000);
        ModalScript script;
        script.next<ScanDialog>([](ScanDialog *d) {
            QVERIFY(listed(d, 1));
            auto *resolution = child<QComboBox>(d, "cboResolution");
            resolution->setCurrentIndex(resolution->findData(75));
            clickButton(d, "cmdScan");
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 60000);
        });
        clickButton(&form, "Command2");
        QVERIFY(form.hasPicture());
        // Shown as scanned: the box is enabled while editing.
        QVERIFY(child<QLabel>(&form, "PicI_0")->isEnabled());
        typeText(textBoxAt(&form, 0), QStringLiteral("اسكن"));
        clickButton(&form, "cmdSave");
        QVERIFY(form.wasSaved());
        // Stored as PNG, the page as the scanner gave it: 200 mm wide at 75 dpi.
        QByteArray bytes;
        QVERIFY(set.readBytes(form.lastSavedId(), bytes));
        QCOMPARE(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        const QImage image = pictureFromBytes(bytes);
        QVERIFY(qAbs(image.width() - 200 / 25.4 * 75) <= 1.0);
        QCOMPARE(set.rows().at(0).description, QStringLiteral("اسكن"));
    }

    void printingFitsThePaper_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("scaledDown");
        // 200 dpi A5: printed at its own size. 100 dpi, 30 by 40 inches: far larger than paper.
        QTest::newRow("own size") << QSize(1165, 1654) << 200 << false;
        QTest::newRow("larger than the paper") << QSize(3000, 4000) << 100 << true;
    }
    void printingFitsThePaper()
    {
        QFETCH(QSize, pixels);
        QFETCH(int, dpi);
        QFETCH(bool, scaledDown);
        if (!open(QStringLiteral("sqlite"), false))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        QVERIFY(set.add(page(pixels, dpi, qRgb(250, 250, 250)), QStringLiteral("چاپ")));
        AttachmentListForm form(set, false);
        QVERIFY(showActive(&form));
        const QString pdf = m_dir.filePath(QStringLiteral("print-%1.pdf")
                                               .arg(QString::fromUtf8(QTest::currentDataTag()))
                                               .replace(QLatin1Char(' '), QLatin1Char('-')));
        ModalScript script;
        script
            .next<PrinterDialog>([](PrinterDialog *dialog) {
                auto *printers = child<QComboBox>(dialog, "Combo1");
                printers->setCurrentIndex(printers->count() - 1);
                clickButton(dialog, "cmdPrint");
            })
            .fileName(pdf);
        clickButton(&form, "cmdPrint");
        QVERIFY(QFileInfo(pdf).size() > 0);
        const QList<PdfImage> images = pdfImages(pdf);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.at(0).width, pixels.width());
        if (scaledDown)
            // Within the paper less its margins: 3000 pixels in less than 21 cm.
            QVERIFY2(images.at(0).xppi >= 360, qPrintable(QString::number(images.at(0).xppi)));
        else
            QVERIFY2(qAbs(images.at(0).xppi - dpi) <= 2, qPrintable(QString::number(images.at(0).xppi)));
    }

    void savingThePictureToAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("sameBytes");
        QTest::newRow("png, as stored") << QStringLiteral("a.png") << QByteArray("png") << true;
        QTest::newRow("jpeg") << QStringLiteral("b.jpg") << QByteArray("jpeg") << false;
        QTest::newRow("bmp") << QStringLiteral("c.bmp") << QByteArray("bmp") << false;
        QTest::newRow("no suffix: png") << QStringLiteral("d") << QByteArray("png") << true;
    }
    void savingThePictureToAFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, sameBytes);
        if (!open(QStringLiteral("sqlite"), false))
            return;
        AttachmentSet set;
        QVERIFY(set.renew());
        const QByteArray png = page(QSize(90, 120), 96, qRgb(30, 60, 90));
        QVERIFY(set.add(png, QStringLiteral("تصوير")));
        AttachmentListForm form(set, false);
        QVERIFY(showActive(&form));
        const QString path = m_dir.filePath(name);
        ModalScript script;
        script
            .next<QFileDialog>([path, &set](QFileDialog *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("ذخيره تصوير"));
                // The row's key names the file offered.
                QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                         QStringLiteral("%1.png").arg(set.rows().at(0).id));
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
                static_cast<QDialog *>(dialog)->accept();
            })
            .next<MessageBox>([](MessageBox *box) {
                QCOMPARE(box->prompt(), QStringLiteral("ذخيره تصوير با موفقيت انجام شد"));
                QCOMPARE(box->windowTitle(), QStringLiteral("ذخيره تصوير"));
                clickButton(box, "cmdSelect");
            });
        clickButton(&form, "cmdSave");
        const QString written = QFileInfo::exists(path) ? path : path + QStringLiteral(".png");
        QCOMPARE(QImageReader(written).format(), format);
        QCOMPARE(QImageReader(written).size(), QSize(90, 120));
        QCOMPARE(readFile(written) == png, sameBytes);
    }
};

QTEST_MAIN(tst_attachmentforms)
#include "tst_attachmentforms.moc"
