// The attachment windows for looking at them as a user would. Not part of the product.
//   demo_attachments list [seconds]   the attachment list of a letter with three pages
//   demo_attachments scan [seconds]   the one-attachment window after a page was scanned through
//                                     SANE's test backend
#include "AttachmentForm.h"
#include "AttachmentListForm.h"
#include "AttachmentSet.h"
#include "Framework.h"
#include "PictureBytes.h"
#include "ScanDialog.h"
#include "Session.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A typed page: a letterhead band, a title and lines of text, at 100 dpi.
QImage letterPage(const QString &title, QColor band, int lines)
{
    // 827 × 1169 pixels is A4 (8.27 × 11.69 in) at 100 dpi.
    QImage page(827, 1169, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.fillRect(0, 0, page.width(), 120, band);
    QFont font = QApplication::font();
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The title is drawn in white on the 120-pixel band, right-aligned 60 pixels in from the edge.
    p.drawText(QRect(0, 0, page.width() - 60, 120), Qt::AlignRight | Qt::AlignVCenter, title);
    font.setPixelSize(24);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    // Lines start at y = 200, 44 pixels apart, right-aligned for right-to-left text; with 16 lines
    // the last box ends at 200 + 15 × 44 + 40 = 900.
    for (int i = 0; i < lines; ++i)
        p.drawText(QRect(60, 200 + i * 44, page.width() - 120, 40), Qt::AlignRight,
                   QStringLiteral("با سلام، احتراماً به استحضار مي رساند سطر %1 نمونه است").arg(i + 1));
    p.setPen(QPen(QColor(20, 60, 160), 3));
    // A 180 × 120 ellipse drawn 40 pixels below the last line.
    p.drawEllipse(QRect(120, 200 + lines * 44 + 40, 180, 120));
    return page;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyProgramLook();
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("list");
    const int seconds = argc > 2 ? atoi(argv[2]) : 8;
    QTemporaryDir sane;
    // dll.conf loads only SANE's test backend, and test.conf asks it for one device showing a
    // colour pattern.
    QFile dll(sane.filePath(QStringLiteral("dll.conf")));
    if (dll.open(QIODevice::WriteOnly))
        dll.write("test\n");
    dll.close();
    QFile test(sane.filePath(QStringLiteral("test.conf")));
    if (test.open(QIODevice::WriteOnly))
        test.write("number_of_devices 1\ntest-picture \"Color pattern\"\n");
    test.close();
    // Set before any scanning code starts SANE so that SANE reads this directory.
    qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());

    initTestEnvironment();
    QString why;
    if (!openTestDatabase(QStringLiteral("sqlite"), &why)) {
        fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    installFrameworkHooks();
    int result = 0;
    {
        AttachmentSet set;
        // The set is renewed before anything is added to it.
        set.renew();
        if (mode == QLatin1String("list")) {
            set.add(pictureToPng(letterPage(QStringLiteral("نامه وارده"), QColor(30, 90, 150), 16)),
                    QStringLiteral("صفحه اول نامه"));
            set.add(pictureToPng(letterPage(QStringLiteral("ادامه نامه"), QColor(30, 90, 150), 9)),
                    QStringLiteral("صفحه دوم نامه"));
            set.add(pictureToPng(letterPage(QStringLiteral("صورتجلسه"), QColor(150, 70, 30), 12)),
                    QStringLiteral("پيوست: صورتجلسه كميسيون معاملات"));
            auto *list = new AttachmentListForm(set, false);
            list->move(20, 20);
            list->show();
            // The program exits after `seconds` seconds, 8 by default.
            QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
            result = app.exec();
            // Deleted inside the block, before set is destroyed at the block's end.
            delete list;
        } else {
            auto *form = new AttachmentForm(set, 0);
            form->move(40, 20);
            form->show();
            // Every 200 ms the timer moves the demo along one step, so each stage waits for the
            // previous one to finish.
            auto *poll = new QTimer(&app);
            // As a clerk would: the scanner button once it is enabled, then "اسکن" in the scan window.
            QObject::connect(poll, &QTimer::timeout, &app, [form, poll] {
                auto *command2 = form->findChild<QPushButton *>(QStringLiteral("Command2"));
                // While the scan window is the active modal widget, each tick returns here without
                // touching the form. The "started" property keeps the scan from being started
                // twice.
                if (auto *scan = qobject_cast<ScanDialog *>(QApplication::activeModalWidget())) {
                    auto *scanners = scan->findChild<QComboBox *>(QStringLiteral("cboScanner"));
                    auto *start = scan->findChild<QPushButton *>(QStringLiteral("cmdScan"));
                    auto *resolution = scan->findChild<QComboBox *>(QStringLiteral("cboResolution"));
                    // Waits until the test device is listed and the scan button is enabled. It
                    // then picks 75 dpi and colour before starting.
                    if (scanners->count() > 0 && start->isEnabled() && !scan->property("started").toBool()) {
                        resolution->setCurrentIndex(resolution->findData(75));
                        if (auto *colour = scan->findChild<QAbstractButton *>(QStringLiteral("optColor")))
                            colour->click();
                        scan->setProperty("started", true);
                        start->click();
                    }
                    return;
                }
                if (command2->isEnabled() && !form->hasPicture() && !form->property("asked").toBool()) {
                    form->setProperty("asked", true);
                    // The click is queued with a zero timer so that the modal scan window's event
                    // loop runs outside this timer slot. The "asked" property keeps the button
                    // from being pressed again.
                    QTimer::singleShot(0, command2, &QPushButton::click);
                    return;
                }
                if (form->hasPicture()) {
                    auto *text = form->findChild<QLineEdit *>(QStringLiteral("TxT_0"));
                    // The caption is filled only while it is empty, so it is never overwritten.
                    if (text->text().isEmpty())
                        text->setText(QStringLiteral("صفحه اسكن شده نامه"));
                }
            });
            poll->start(200);
            QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
            result = app.exec();
            delete form;
        }
    }
    // Dropped after the windows are deleted.
    dropTestDatabase();
    return result;
}
