// The one seam for modal windows: queued entries meet the modal windows in the order they
// open, the typed answers work the real windows, and a window nobody answers is reported and
// closed instead of waiting for a person.
#include "MessageBox.h"
#include "ModalSeam.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QTemporaryDir>

class tst_modalseam : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // After every test the seam's queue is emptied and problems are again reported as test
    // failures, undoing the collector set in unansweredWindowsAreReportedAndClosed.
    void cleanup()
    {
        ModalSeam::clear();
        reportModalProblemsAsFailures();
    }

    // A queued answer must be one the window offers. Answer 7 needs a type that shows cmdNO, so
    // the cancel row uses type 0, which hides it.
    void messageAnswers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("answer");
        QTest::newRow("confirm") << 3 << 6;
        QTest::newRow("no") << 3 << 7;
        QTest::newRow("cancel") << 0 << 2;
    }
    void messageAnswers()
    {
        QFETCH(int, type);
        QFETCH(int, answer);
        // The answer is queued for the next modal window; MessageBox::ask blocks until the seam
        // closes that window with it.
        ModalScript script;
        script.answer(answer);
        QCOMPARE(MessageBox::ask(QStringLiteral("آيا مايل به حذف هستيد؟"), type, QString()), answer);
    }

    void fileNames_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("name"); // in a fresh folder; empty: cancelled
        QTest::newRow("open an existing file") << false << QStringLiteral("نامه.sql");
        QTest::newRow("save a new file") << true << QStringLiteral("گزارش.pdf");
        QTest::newRow("open cancelled") << false << QString();
        QTest::newRow("save cancelled") << true << QString();
    }
    // For open, the file is created first, since the open dialog chooses an existing file; for
    // save the name is new. DontUseNativeDialog keeps the dialog a QFileDialog widget rather than
    // a platform dialog.
    void fileNames()
    {
        QFETCH(bool, save);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // An empty name leaves path null, which queues a cancel and matches the empty string a
        // cancelled dialog returns.
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);
        if (!save && !path.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ModalScript script;
        script.fileName(path);
        const QString title = QStringLiteral("انتخاب فايل");
        const QString chosen = save ? QFileDialog::getSaveFileName(nullptr, title, dir.path(), QString(),
                                                                   nullptr, QFileDialog::DontUseNativeDialog)
                                    : QFileDialog::getOpenFileName(nullptr, title, dir.path(), QString(),
                                                                   nullptr, QFileDialog::DontUseNativeDialog);
        QCOMPARE(chosen, path);
    }

    void inputText_data()
    {
        QTest::addColumn<QString>("text"); // null: cancelled
        QTest::newRow("Persian text") << QStringLiteral("پنج");
        QTest::newRow("empty text") << QStringLiteral("");
        QTest::newRow("cancelled") << QString();
    }
    // A null text queues a cancel, so ok comes back false. An empty but non-null text must still
    // be accepted with ok true and replace the default "3" with nothing.
    void inputText()
    {
        QFETCH(QString, text);
        ModalScript script;
        script.text(text);
        bool ok = false;
        const QString typed = QInputDialog::getText(nullptr, QStringLiteral("Velor"), QStringLiteral("شماره"),
                                                    QLineEdit::Normal, QStringLiteral("3"), &ok);
        QCOMPARE(ok, !text.isNull());
        if (ok)
            QCOMPARE(typed, text);
    }

    // A window opened while another waits takes the next entry, as the printer dialog's
    // file dialog does.
    void nestedWindowsMeetEntriesInOrder()
    {
        // The outer dialog's entry itself opens a message box, which takes the next entry, answer
        // 7. Only after that returns does the entry accept the outer dialog, so met holds the
        // title and then "answered".
        QStringList met;
        ModalScript script;
        script
            .next<QDialog>([&](QDialog *outer) {
                met << outer->windowTitle();
                QCOMPARE(MessageBox::ask(QStringLiteral("ذخيره شود؟"), 3, QString()), 7);
                met << QStringLiteral("answered");
                outer->accept();
            })
            .answer(7);
        QDialog outer;
        outer.setWindowTitle(QStringLiteral("چاپ"));
        QCOMPARE(outer.exec(), int(QDialog::Accepted));
        QCOMPARE(met, (QStringList{QStringLiteral("چاپ"), QStringLiteral("answered")}));
    }

    // The same dialog shown twice takes two entries, because each entry belongs to one opening,
    // not to a widget.
    void aWindowShownAgainMeetsTheNextEntry()
    {
        int met = 0;
        const std::function<void(QDialog *)> accept = [&met](QDialog *dialog) {
            ++met;
            dialog->accept();
        };
        ModalScript script;
        script.next(accept).next(accept);
        QDialog dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(met, 2);
    }

    void unansweredWindowsAreReportedAndClosed_data()
    {
        QTest::addColumn<QString>("queued");
        QTest::addColumn<QString>("problem"); // words the report must hold
        QTest::newRow("nothing queued")
            << QStringLiteral("nothing") << QStringLiteral("opened with nothing queued");
        QTest::newRow("an entry for another window")
            << QStringLiteral("file name") << QStringLiteral("QFileDialog was expected, MessageBox");
        QTest::newRow("an entry that leaves it open")
            << QStringLiteral("idle") << QStringLiteral("still open after its queued entry");
        QTest::newRow("an answer the window does not offer")
            << QStringLiteral("answer 7") << QStringLiteral("offers no answer 7");
    }
    // The message box gets no usable entry: none is queued, the entry is meant for a file dialog,
    // the callback leaves the box open, or answer 7 is queued for type 0, which hides cmdNO. The
    // seam must report one problem naming frmMsgBox, close the box with 2 and leave the queue
    // empty, so a mismatched entry is used up too.
    void unansweredWindowsAreReportedAndClosed()
    {
        QFETCH(QString, queued);
        QFETCH(QString, problem);
        QStringList problems;
        // Problems are collected here instead of failing the test; cleanup restores reporting them
        // as failures.
        ModalSeam::setProblemReporter([&problems](const QString &p) { problems << p; });
        if (queued == QLatin1String("file name"))
            ModalSeam::pushNextFileName(QStringLiteral("/tmp/a.pdf"));
        else if (queued == QLatin1String("idle"))
            ModalSeam::pushNext([](QWidget *) {});
        else if (queued == QLatin1String("answer 7"))
            ModalSeam::pushNextAnswer(7);
        // Closed as by its cancel button, so the program goes on.
        QCOMPARE(MessageBox::ask(QStringLiteral("ذخيره شد"), 0, QString()), 2);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.constFirst().contains(problem), qPrintable(problems.constFirst()));
        QVERIFY2(problems.constFirst().contains(QStringLiteral("(frmMsgBox)")),
                 qPrintable(problems.constFirst()));
        QVERIFY(ModalSeam::pending().isEmpty());
    }

    void modelessWindowsAreLeftAlone()
    {
        // A modeless show runs no entry. The queued answer stays pending under the window class it
        // expects, and the box stays visible.
        ModalSeam::pushNextAnswer(6);
        MessageBox box(QStringLiteral("ذخيره شد"), 0, QString());
        QVERIFY(showActive(&box));
        // An entry would run from the first pass of the event loop after the activation.
        QCoreApplication::processEvents();
        QVERIFY(box.isVisible());
        QCOMPARE(ModalSeam::pending(), QStringList{QStringLiteral("MessageBox")});
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot of tst_modalseam in order.
QTEST_MAIN(tst_modalseam)
#include "tst_modalseam.moc"
