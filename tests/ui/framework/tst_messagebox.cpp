// The message window and the error window as a clerk meets them: pictures, buttons, the
// button that has the focus, the answers keys give, long prompts, the details page, sounds.
#include "ErrorDialog.h"
#include "ErrorReporter.h"
#include "Framework.h"
#include "MessageBox.h"
#include "Session.h"
#include "Sound.h"
#include "UiHooks.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name));
}

// Keys go where a person's keys go: to the widget with the focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

const QString LongPrompt = QStringLiteral("آيا مايل به حذف نامه شماره ۱۴۰۵/۱۲۳ با تمام پيوست هاي تصويري آن "
                                          "هستيد؟ پس از حذف، نامه و پيوست هاي آن از بانك "
                                          "اطلاعاتي پاك مي شود و بازگرداندن آن تنها از نسخه پشتيبان ممكن "
                                          "است. اگر نامه در گزارش ها يا پيگيري ها آمده باشد، "
                                          "آن گزارش ها ديگر اين نامه را نشان نخواهند داد. لطفا پيش از تائيد، "
                                          "شماره و تاريخ نامه را بار ديگر بررسي كنيد.");

} // namespace

class tst_messagebox : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any test. The whole application is set right to left, which the
    // picture-position check in longPromptGrowsTheWindow depends on.
    void initTestCase()
    {
        initWidgetTestEnvironment();
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Runs after every test function. It clears the media folder override that sounds sets and
    // puts back a default UiHooks, so hooks installed by one test do not reach the next.
    void cleanup()
    {
        setMediaFolderOverride(QString());
        uiHooks() = UiHooks();
    }

    // Each row holds the type code passed to MessageBox and the one picture label expected to be
    // visible (empty means none of the three). It also holds whether cmdNO shows, which button
    // gets the first focus and is the default, and the answer Return gives. For example, type 3
    // shows Image2 and cmdNO and focuses cmdNO, so Return answers 7.
    void types_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("picture"); // empty: none
        QTest::addColumn<bool>("noShown");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("enterAnswer");
        QTest::newRow("0 information")
            << 0 << QStringLiteral("Image2") << false << QStringLiteral("cmdSelect") << 6;
        QTest::newRow("1 warning") << 1 << QStringLiteral("Image3") << false << QStringLiteral("cmdSelect")
                                   << 6;
        QTest::newRow("2 warning question")
            << 2 << QStringLiteral("Image3") << true << QStringLiteral("cmdNO") << 7;
        QTest::newRow("3 question") << 3 << QStringLiteral("Image2") << true << QStringLiteral("cmdNO") << 7;
        QTest::newRow("4 critical") << 4 << QStringLiteral("Image1") << false << QStringLiteral("cmdSelect")
                                    << 6;
        QTest::newRow("5 critical question")
            << 5 << QStringLiteral("Image1") << true << QStringLiteral("cmdNO") << 7;
        // Type 9 is outside the listed codes. It still shows cmdNO but no picture, and puts the
        // focus on cmdExit, whose answer is 2.
        QTest::newRow("9 unknown") << 9 << QString() << true << QStringLiteral("cmdExit") << 2;
    }
    void types()
    {
        QFETCH(int, type);
        QFETCH(QString, picture);
        QFETCH(bool, noShown);
        QFETCH(QString, focused);
        QFETCH(int, enterAnswer);
        MessageBox box(QStringLiteral("اين كد تكراري است"), type, QStringLiteral("ثبت نامه"));
        QVERIFY(showActive(&box));
        QCOMPARE(box.objectName(), QStringLiteral("frmMsgBox"));
        QCOMPARE(box.windowTitle(), QStringLiteral("ثبت نامه"));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("lblCap"))->text(),
                 QStringLiteral("اين كد تكراري است"));
        // At most one picture label may be visible, the one named by picture; for the unknown type
        // all three stay hidden.
        for (const QString &image :
             {QStringLiteral("Image1"), QStringLiteral("Image2"), QStringLiteral("Image3")})
            QCOMPARE(box.findChild<QLabel *>(image)->isVisible(), image == picture);
        QCOMPARE(button(&box, "cmdSelect")->text(), QStringLiteral("تائيد"));
        QCOMPARE(button(&box, "cmdNO")->text(), QStringLiteral("خير"));
        QCOMPARE(button(&box, "cmdExit")->text(), QStringLiteral("انصراف"));
        QVERIFY(button(&box, "cmdSelect")->isVisible());
        QCOMPARE(button(&box, "cmdNO")->isVisible(), noShown);
        QVERIFY(button(&box, "cmdExit")->isVisible());
        // The focused button must also be the default one, so Return acts on the same button
        // whether it goes by focus or by default.
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QVERIFY(button(&box, focused.toLatin1().constData())->isDefault());

        // Return goes to the focused button. The box must hide itself but keep its answer, because
        // answer() is read after the window is gone.
        press(Qt::Key_Return);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.answer(), enterAnswer);
    }

    // Answers follow the buttons: 6 for cmdSelect, 7 for cmdNO, and 2 for cmdExit. Esc, closing
    // the window and F12 all answer 2 as well. The action string is matched in answers() to pick
    // the input.
    void answers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::newRow("click confirm") << 2 << QStringLiteral("click cmdSelect") << 6;
        QTest::newRow("click no") << 2 << QStringLiteral("click cmdNO") << 7;
        QTest::newRow("click cancel") << 2 << QStringLiteral("click cmdExit") << 2;
        QTest::newRow("Esc") << 0 << QStringLiteral("Esc") << 2;
        QTest::newRow("close box") << 3 << QStringLiteral("close") << 2;
        QTest::newRow("F12") << 5 << QStringLiteral("F12") << 2;
        // Ctrl+Enter means confirm even while "خير" has the focus.
        QTest::newRow("Ctrl+Enter on no") << 2 << QStringLiteral("Ctrl+Enter") << 6;
        QTest::newRow("Ctrl+N") << 3 << QStringLiteral("Ctrl+N") << 7;
        // A hidden "خير" cannot answer.
        QTest::newRow("Ctrl+N without no") << 0 << QStringLiteral("Ctrl+N then Esc") << 2;
        QTest::newRow("Tab to cancel, Space") << 4 << QStringLiteral("Tab Space") << 2;
    }
    void answers()
    {
        QFETCH(int, type);
        QFETCH(QString, action);
        QFETCH(int, answer);
        // An empty title makes the box fall back to its default title, which the following check
        // expects.
        MessageBox box(QStringLiteral("آيا مايل به حذف هستيد؟"), type, QString());
        QVERIFY(showActive(&box));
        QCOMPARE(box.windowTitle(), QStringLiteral("Velor"));
        // mid(6) drops the "click " prefix, leaving the object name of the button to click.
        if (action.startsWith(QLatin1String("click ")))
            QTest::mouseClick(button(&box, action.mid(6).toLatin1().constData()), Qt::LeftButton);
        else if (action == QLatin1String("Esc"))
            press(Qt::Key_Escape);
        else if (action == QLatin1String("close"))
            box.close();
        else if (action == QLatin1String("F12"))
            press(Qt::Key_F12);
        else if (action == QLatin1String("Ctrl+Enter"))
            press(Qt::Key_Return, Qt::ControlModifier);
        else if (action == QLatin1String("Ctrl+N"))
            press(Qt::Key_N, Qt::ControlModifier);
        else if (action == QLatin1String("Ctrl+N then Esc")) {
            // Type 0 hides cmdNO, so Ctrl+N must leave the box open. Esc then closes it with
            // answer 2.
            press(Qt::Key_N, Qt::ControlModifier);
            QVERIFY(box.isVisible());
            press(Qt::Key_Escape);
        } else if (action == QLatin1String("Tab Space")) {
            // Type 4 hides cmdNO, so Tab from the focused cmdSelect lands on cmdExit, and Space
            // then presses it.
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdExit"));
            press(Qt::Key_Space);
        }
        // QTRY_VERIFY keeps processing events, since close and some keys may hide the window only
        // after queued events run.
        QTRY_VERIFY(!box.isVisible());
        QCOMPARE(box.answer(), answer);
    }

    // Both boxes are shown at once. The two-part prompt must make its window taller than the short
    // one by more than four line spacings, so the window grows with the text instead of clipping
    // it.
    void longPromptGrowsTheWindow()
    {
        MessageBox small(QStringLiteral("ذخيره شد"), 0, QString());
        MessageBox big(LongPrompt + QStringLiteral("\n\n") + LongPrompt, 2, QString());
        QVERIFY(showActive(&small));
        QVERIFY(showActive(&big));
        QVERIFY(big.height() > small.height() + 4 * big.fontMetrics().lineSpacing());
        for (MessageBox *box : {&small, &big}) {
            auto *label = box->findChild<QLabel *>(QStringLiteral("lblCap"));
            auto *frame = box->findChild<QFrame *>(QStringLiteral("Frame1"));
            // Every line of the prompt fits, above the buttons and inside the window.
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
            QVERIFY(label->geometry().bottom() < frame->geometry().top());
            QVERIFY(box->rect().contains(frame->geometry()));
            // Right to left: the picture stands at the right of the prompt.
            QLabel *picture =
                box->findChild<QLabel *>(box == &small ? QStringLiteral("Image2") : QStringLiteral("Image3"));
            // Type 0 shows Image2 and type 2 shows Image3, as in types_data. mapTo gives the
            // picture's left edge in box coordinates, and that edge must lie to the right of the
            // label's right edge.
            QVERIFY(picture->mapTo(box, QPoint(0, 0)).x() > label->geometry().right());
        }
    }

    // messageBox blocks in a modal window, and each queued entry runs inside one window in the
    // order they open. Type 3 focuses cmdNO, so the first call returns 7. Type 0 focuses
    // cmdSelect, so the second call returns 6, and its omitted title falls back to the default.
    void msgBoxOpensTheMessageWindow()
    {
        installFrameworkHooks();
        QStringList seen;
        // The focus is read before Return is pressed, so seen records the button that the key then
        // acts on.
        const std::function<void(MessageBox *)> pressEnter = [&](MessageBox *box) {
            seen << box->prompt() + QLatin1Char('|') + box->windowTitle() + QLatin1Char('|') +
                        QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        ModalScript script;
        script.next(pressEnter).next(pressEnter);
        QCOMPARE(messageBox(QStringLiteral("آيا مايل به حذف هستيد؟"), 3, QStringLiteral("حذف")), 7);
        QCOMPARE(messageBox(QStringLiteral("ذخيره شد"), 0), 6);
        QCOMPARE(seen, (QStringList{QStringLiteral("آيا مايل به حذف هستيد؟|حذف|cmdNO"),
                                    QStringLiteral("ذخيره شد|Velor|cmdSelect")}));
    }

    void errorWindow()
    {
        installFrameworkHooks();
        // Session::today is fixed so that the details text starts with a known date line.
        Session::today = QStringLiteral("1405/01/02");
        int shown = 0;
        ModalScript script;
        // showErrorWindow opens an ErrorDialog modally. This entry inspects it and ends by
        // pressing Esc to close it, letting showErrorWindow return.
        script.next<ErrorDialog>([&](ErrorDialog *w) {
            ++shown;
            QCOMPARE(w->objectName(), QStringLiteral("frmError"));
            QCOMPARE(w->windowTitle(), QStringLiteral("Velor"));
            // The headline joins a fixed prefix to the error number passed as the first argument
            // of showErrorWindow.
            QCOMPARE(w->headline(), QStringLiteral("خطاي شماره 42P01"));
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdOK"));
            QVERIFY(button(w, "cmdOK")->isDefault());
            QCOMPARE(button(w, "cmdOK")->text(), QStringLiteral("تائيد"));
            QCOMPARE(button(w, "cmdExit")->text(), QStringLiteral("خروج"));
            auto *details = w->findChild<QPlainTextEdit *>(QStringLiteral("txtDetails"));
            QVERIFY(details->isReadOnly());
            QVERIFY(!w->detailsShown());
            QVERIFY(details->toPlainText().startsWith(QStringLiteral("Date : (1405/01/02)")));
            // The details list the number, the description and the sender on consecutive lines,
            // taken in order from the three arguments of showErrorWindow.
            QVERIFY(details->toPlainText().contains(
                QStringLiteral("ErrorNumber : 42P01\nDescription : relation "
                               "\"no_such\" does not exist\nErrSender : SMA")));
            // closedHeight is taken while the details are hidden. Opening them must add more than
            // 80 pixels, and closing them must restore exactly this height.
            const int closedHeight = w->height();
            QPushButton *more = button(w, "cmdMore");
            QCOMPARE(more->text(), QStringLiteral(">>"));
            // cmdMore toggles the details page. Its text flips between ">>" and "<<" together with
            // detailsShown(), while the height is polled because it may settle only after events
            // are processed.
            QTest::mouseClick(more, Qt::LeftButton);
            QCOMPARE(more->text(), QStringLiteral("<<"));
            QVERIFY(w->detailsShown());
            QTRY_VERIFY(w->height() > closedHeight + 80);
            QTest::mouseClick(more, Qt::LeftButton);
            QCOMPARE(more->text(), QStringLiteral(">>"));
            QVERIFY(!w->detailsShown());
            QTRY_COMPARE(w->height(), closedHeight);
            press(Qt::Key_Escape);
        });
        showErrorWindow(QStringLiteral("42P01"), QStringLiteral("relation \"no_such\" does not exist"),
                        QStringLiteral("SMA"));
        // shown counts the entry's runs, so 1 means the error window opened exactly once.
        QCOMPARE(shown, 1);

        // Enter closes it through the default button; F12 closes it too.
        for (int key : {int(Qt::Key_Return), int(Qt::Key_F12)}) {
            // Built directly and shown without showErrorWindow, so only the key itself, Return
            // through the default cmdOK or F12, closes it.
            ErrorDialog w(QStringLiteral("خطاي شماره 1"), QStringLiteral("details"));
            QVERIFY(showActive(&w));
            press(key);
            QTRY_VERIFY(!w.isVisible());
        }
    }

    // soundFile maps kinds 0, 1 and 2 to files in a Media folder. playSound returns Nothing for
    // kinds outside that range, such as 3 or -1.
    void sounds()
    {
        // The three sounds ship beside the executable, as WAV files.
        for (int kind : {0, 1, 2}) {
            // A WAV file begins with "RIFF", a four-byte size and then "WAVE", so mid(8, 4) checks
            // the format tag. The size above 4000 bytes rules out a file that holds only a header.
            QFile f(soundFile(kind));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            const QByteArray head = f.read(12);
            QVERIFY(head.startsWith("RIFF") && head.mid(8, 4) == "WAVE");
            QVERIFY(f.size() > 4000);
        }
        QVERIFY(soundFile(0).endsWith(QStringLiteral("/Media/Ding.Wav")));
        QVERIFY(soundFile(1).endsWith(QStringLiteral("/Media/Error.Wav")));
        QVERIFY(soundFile(2).endsWith(QStringLiteral("/Media/Critical.Wav")));
        // Back.jpg is expected in the same folder as the sounds.
        QVERIFY(QFile::exists(QFileInfo(soundFile(0)).absolutePath() + QStringLiteral("/Back.jpg")));
        QCOMPARE(playSound(3), SoundPlayed::Nothing);
        QCOMPARE(playSound(-1), SoundPlayed::Nothing);
        // With its file present kind 0 plays something; which result other than Nothing it gives
        // is not fixed here.
        QVERIFY(playSound(0) != SoundPlayed::Nothing);

        // Without the files the beep stands in, and messages still show and answer.
        QTemporaryDir empty;
        // An empty folder makes every sound file missing, so playSound falls back to Beep; cleanup
        // removes the override.
        setMediaFolderOverride(empty.path());
        QCOMPARE(playSound(1), SoundPlayed::Beep);
        MessageBox box(QStringLiteral("خطا در ذخيره"), 1, QString());
        QVERIFY(showActive(&box));
        press(Qt::Key_Return);
        // A missing sound must not block the box: Return still answers 6.
        QCOMPARE(box.answer(), 6);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot of tst_messagebox in order.
QTEST_MAIN(tst_messagebox)
#include "tst_messagebox.moc"
