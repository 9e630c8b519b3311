// Ready descriptions: the list kept with keys and clicks, and the picker a letter's summary
// opens with F4 (the phrase is added) or Enter in an empty summary (the phrase becomes it).
#include "CommandOpener.h"
#include "DataAccess.h"
#include "FormFramework.h"
#include "ReadyDescriptionPicker.h"
#include "ReadyDescriptionsForm.h"
#include "Rights.h"
#include "Session.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QStringList Phrases{QStringLiteral("جهت اطلاع"), QStringLiteral("پيرو مكاتبات قبلي"),
                          QStringLiteral("لطفا اقدام لازم")};

// Inserts each phrase as its own D_Sharh row, in list order, and stops at the first failed insert.
// It then returns false, so a caller's QVERIFY fails on a partial seed.
bool seedPhrases()
{
    for (const QString &p : Phrases)
        if (!execCommand(QStringLiteral("INSERT INTO D_Sharh (Sharh) VALUES (?)"), {p}))
            return false;
    return true;
}

// Reads the count straight from the table rather than from the grid, so tests can tell what was
// saved apart from what the grid shows.
int phraseCount()
{
    return queryValue(QStringLiteral("SELECT COUNT(*) FROM D_Sharh")).toInt();
}

QTableView *gridOf(QWidget *form)
{
    return child<QTableView>(form, "MSH");
}

// Column 2 holds the phrase. Column 1 is hidden, as the first test checks, so it would give no
// usable point to click.
QPoint rowCentre(QTableView *grid, int row)
{
    return grid->visualRect(grid->model()->index(row, 2)).center();
}

// Item clicks go to the viewport, which is the widget that receives the view's mouse events.
void clickRow(QTableView *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, row));
}

// Sets every entry of CurrentUser::flags at once. open() turns them all on, and the refusal tests
// turn them all off again.
void setAllFlags(bool on)
{
    CurrentUser::flags.fill(on);
}

// Stands for a letter form: a summary box with its ready descriptions.
struct LetterStandIn
{
    QDialog window;
    QWidget *summary = nullptr;
    LetterStandIn(bool multiLine, int maxLength)
    {
        window.setWindowTitle(QStringLiteral("نامه وارده"));
        auto *layout = new QVBoxLayout(&window);
        if (multiLine) {
            summary = new QPlainTextEdit(&window);
        } else {
            auto *line = new QLineEdit(&window);
            // A maxLength of zero or less falls back to 500, so (false, 0) allows 500 characters
            // and (false, 12) allows 12.
            line->setMaxLength(maxLength > 0 ? maxLength : 500);
            summary = line;
        }
        summary->setObjectName(QStringLiteral("TxT_7"));
        layout->addWidget(summary);
        // Hooks the picker onto this summary, so F4 and Enter pressed in it open the ready
        // descriptions.
        attachReadyDescriptionPicker(summary);
    }
    QString text() const
    {
        if (auto *line = qobject_cast<QLineEdit *>(summary))
            return line->text();
        // Anything that is not a QLineEdit can only be the QPlainTextEdit built in the
        // constructor, so the static_cast holds.
        return static_cast<QPlainTextEdit *>(summary)->toPlainText();
    }
    void setText(const QString &text)
    {
        if (auto *line = qobject_cast<QLineEdit *>(summary))
            line->setText(text);
        else
            static_cast<QPlainTextEdit *>(summary)->setPlainText(text);
    }
};

} // namespace

class tst_readydescriptions : public QObject
{
    Q_OBJECT

private:
    // qFail inside a helper records the failure but does not return from the caller. That is why
    // this returns false, so each test returns at once. On success the session gets full rights
    // and every flag is on.
    bool open(const QString &engine)
    {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        Session::fullRights = true;
        setAllFlags(true);
        return true;
    }

private slots:
    void initTestCase()
    {
        // Runs once before all rows. The environment and the catalogue are shared by every test.
        initWidgetTestEnvironment();
        loadCatalogue();
    }
    // Runs after every data row and drops the database, so each row starts from an empty D_Sharh
    // and a default user.
    void cleanup()
    {
        resetCurrentUser();
        Session::fullRights = false;
        dropTestDatabase();
    }

    void listKeptWithKeysAndClicks_data() { addEngineRows(); }
    void listKeptWithKeysAndClicks()
    {
        QFETCH(QString, engine);
        if (!open(engine))
            return;
        // Captures the messages the forms would show. Tests count these and read their prompt and
        // title instead of answering real boxes.
        MessageRecorder recorder;
        ReadyDescriptionsForm form;
        QVERIFY(showActive(&form));
        QTableView *grid = gridOf(&form);
        QLineEdit *text = textBoxAt(&form, 0);
        // The entry box is limited to 50 characters and stays disabled until New or Edit is
        // chosen.
        QCOMPARE(text->maxLength(), 50);
        QVERIFY(!text->isEnabled());
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("رديف"));
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("شرح"));
        QVERIFY(grid->isColumnHidden(1));
        QCOMPARE(child<QPushButton>(&form, "cmdSelect")->text(), QStringLiteral("انتخاب"));

        // Enter in an empty list leads to New.
        grid->setFocus();
        pressEnter(grid);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&form, "cmdNew"));

        // Each round goes Ctrl+N, type, then Enter. Enter moves focus to Save, and a second Enter
        // saves, so both phrases are stored only through keys.
        for (const QString &phrase : {Phrases.at(0), Phrases.at(1)}) {
            QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
            QTRY_VERIFY(form.isEditing());
            QCOMPARE(QApplication::focusWidget(), text);
            QVERIFY(!grid->isEnabled()); // the list waits while a phrase is typed
            typeText(text, phrase);
            pressEnter(text);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(&form, "cmdSave"));
            pressEnter(QApplication::focusWidget());
            // On failure the first recorded prompt is shown. value(0) gives an empty message when
            // the list is empty.
            QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));
            QVERIFY(!form.isEditing());
        }
        QCOMPARE(phraseCount(), 2);
        QCOMPARE(grid->model()->rowCount(), 2);
        // The first column numbers the rows from 1, so the second row shows 2.
        QCOMPARE(grid->model()->index(1, 0).data().toInt(), 2);
        QCOMPARE(grid->model()->index(1, 2).data().toString(), Phrases.at(1));
        // After a new phrase is saved the first one is current.
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(text->text(), Phrases.at(0));

        // An empty phrase is refused and stays in entry.
        clickButton(&form, "cmdNew");
        // Saving with an empty entry box must give exactly one message and leave the form in
        // entry.
        clickButton(&form, "cmdSave");
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.constFirst().prompt, QStringLiteral("لطفاً اطلاعات را كامل كنيد"));
        QVERIFY(form.isEditing());
        // Cleared so that later checks count only new messages.
        recorder.clear();
        clickButton(&form, "cmdCancel");
        QVERIFY(!form.isEditing());
        // Cancel brings the entry box back to the current row's phrase.
        QCOMPARE(text->text(), Phrases.at(0));

        // Editing the second phrase.
        clickRow(grid, 1);
        // Clicking a row loads its phrase into the entry box, ready for Edit.
        QCOMPARE(text->text(), Phrases.at(1));
        clickButton(&form, "cmdEdit");
        text->clear();
        typeText(text, QStringLiteral("پيرو نامه شماره"));
        // Ctrl+S saves from the text box. The save may finish after the key event returns, so the
        // check below retries until editing ends.
        QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!form.isEditing());
        QVERIFY(recorder.messages.isEmpty());
        // The LIKE query confirms the changed text reached the database, not just the grid.
        QCOMPARE(queryValue(QStringLiteral("SELECT Sharh FROM D_Sharh WHERE Sharh LIKE ?"),
                            {QStringLiteral("پيرو%")})
                     .toString(),
                 QStringLiteral("پيرو نامه شماره"));
        QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("پيرو نامه شماره"));

        // Deleting names the phrase.
        clickRow(grid, 1);
        // Exactly one message comes up, the question naming the phrase. The count of 1 afterwards
        // shows the recorded question is answered so the delete goes ahead.
        clickButton(&form, "cmdDelete");
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.constFirst().prompt,
                 QStringLiteral("آيا مايل به حذف پيرو نامه شماره هستيد؟"));
        QCOMPARE(phraseCount(), 1);
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    // Adding, changing and deleting follow the user's flags, whoever opened the window.
    void editingFollowsTheFlags_data() { addEngineRows(); }
    void editingFollowsTheFlags()
    {
        QFETCH(QString, engine);
        if (!open(engine))
            return;
        QVERIFY(seedPhrases());
        // Flags are cleared after seeding while Session::fullRights stays true. The rows below
        // therefore show that the flags alone block New, Edit and Delete.
        setAllFlags(false);
        MessageRecorder recorder;
        ReadyDescriptionsForm form;
        QVERIFY(showActive(&form));
        const std::pair<const char *, QString> refusals[] = {
            {"cmdNew", QStringLiteral("شما اجازه اضافه كردن اطلاعات را نداريد")},
            {"cmdEdit", QStringLiteral("شما اجازه اصلاح اطلاعات را نداريد")},
            {"cmdDelete", QStringLiteral("شما اجازه حذف اطلاعات را نداريد")},
        };
        // Each button must give exactly its own refusal, as a single message, and leave the form
        // out of entry.
        for (const auto &[button, refusal] : refusals) {
            recorder.clear();
            clickButton(&form, button);
            QCOMPARE(recorder.messages.size(), 1);
            QCOMPARE(recorder.messages.constFirst().prompt, refusal);
            QVERIFY(!form.isEditing());
        }
        // All three seeded rows survive, so no refused action touched the table.
        QCOMPARE(phraseCount(), 3);
    }

    void pickedIntoTheSummary_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("how"); // what the clerk does in the picker; empty: it does not open
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("after");
        struct Case
        {
            const char *name;
            bool multiLine;
            QString before;
            int key;
            const char *how;
            int row;
            QString after;
        };
        const QString text = QStringLiteral("نامه اداره");
        // For "F4 adds at the end", text plus Phrases.at(1) is joined with no separator. In "Enter
        // in a box with text" the picker never opens and Enter only adds a newline. "Exit" and
        // "Esc" leave the summary as it was.
        const Case cases[] = {
            {"F4 adds at the end", true, text, Qt::Key_F4, "button", 1, text + Phrases.at(1)},
            {"F4 after a new line", true, QStringLiteral("سطر اول\n"), Qt::Key_F4, "double click", 2,
             QStringLiteral("سطر اول\n") + Phrases.at(2)},
            {"F4 in an empty line box", false, QString(), Qt::Key_F4, "enter", 0, Phrases.at(0)},
            {"F4 in a line box", false, text, Qt::Key_F4, "enter", 2, text + Phrases.at(2)},
            {"Enter in an empty box", true, QString(), Qt::Key_Return, "button", 1, Phrases.at(1)},
            {"Enter in an empty line box", false, QString(), Qt::Key_Enter, "double click", 2, Phrases.at(2)},
            {"Enter in a box with text", true, text, Qt::Key_Return, "", 0, text + QLatin1Char('\n')},
            {"Exit adds nothing", true, text, Qt::Key_F4, "exit", 1, text},
            {"Esc adds nothing", false, QString(), Qt::Key_Return, "escape", 1, QString()},
            {"Select while typing", true, text, Qt::Key_F4, "typing", 0,
             text + QStringLiteral("عبارت تازه")},
        };
        // Every case runs on both engines, giving twenty rows named like "sqlite: F4 adds at the
        // end".
        for (const char *engine : {"sqlite", "psql"})
            for (const Case &c : cases)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(c.name))))
                    << QString::fromLatin1(engine) << c.multiLine << c.before << c.key
                    << QString::fromLatin1(c.how) << c.row << c.after;
    }
    void pickedIntoTheSummary()
    {
        QFETCH(QString, engine);
        QFETCH(bool, multiLine);
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(QString, how);
        QFETCH(int, row);
        QFETCH(QString, after);
        if (!open(engine))
            return;
        QVERIFY(seedPhrases());
        MessageRecorder recorder;
        // A maxLength of 0 gives line boxes the 500-character fallback, so no case here hits the
        // length limit.
        LetterStandIn letter(multiLine, 0);
        letter.setText(before);
        QVERIFY(showActive(&letter.window));
        letter.summary->setFocus();
        // Ctrl+End moves the cursor to the end, so a picked phrase lands after the existing text,
        // as the expected values assume.
        QTest::keyClick(letter.summary, Qt::Key_End, Qt::ControlModifier); // typing goes on at the end
        {
            // script.next registers what to do in the next ReadyDescriptionsForm that opens. The
            // key press is sent after it, inside this block, so the picker finds its script when
            // it appears.
            ModalScript script;
            // With no action given, nothing is scripted. That row expects the key to leave the
            // picker closed.
            if (!how.isEmpty())
                script.next<ReadyDescriptionsForm>([&](ReadyDescriptionsForm *picker) {
                    // The picker is parented to the letter's window, not left top-level.
                    QCOMPARE(picker->parentWidget(), &letter.window);
                    QTableView *grid = gridOf(picker);
                    QCOMPARE(grid->model()->rowCount(), 3);
                    if (how == QLatin1String("button")) {
                        clickRow(grid, row);
                        clickButton(picker, "cmdSelect");
                    } else if (how == QLatin1String("double click")) {
                        // A double click's first press and release, then the second press.
                        clickRow(grid, row);
                        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, row));
                    } else if (how == QLatin1String("enter")) {
                        grid->setFocus();
                        // Moves down from the first row, so the loop assumes the picker opens with
                        // row 0 current; row 2 takes two Down presses.
                        for (int i = 0; i < row; ++i)
                            QTest::keyClick(grid, Qt::Key_Down);
                        pressEnter(grid);
                    } else if (how == QLatin1String("exit")) {
                        clickRow(grid, row);
                        clickButton(picker, "cmdExit");
                    } else if (how == QLatin1String("escape")) {
                        clickRow(grid, row);
                        QTest::keyClick(grid, Qt::Key_Escape);
                    } else if (how == QLatin1String("typing")) {
                        clickButton(picker, "cmdNew");
                        typeText(textBoxAt(picker, 0), QStringLiteral("عبارت تازه"));
                        QTest::keyClick(textBoxAt(picker, 0), Qt::Key_Return, Qt::ControlModifier);
                        QTRY_VERIFY(!picker->isVisible());
                    }
                });
            // The key was stored as an int in the data table and is cast back to Qt::Key here.
            QTest::keyClick(letter.summary, Qt::Key(key));
        }
        QCOMPARE(letter.text(), after);
        // After the picker closes, focus must be back in the summary box.
        QCOMPARE(letter.window.focusWidget(), letter.summary);
        QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));
        QCOMPARE(phraseCount(), 3); // a phrase typed and chosen is not saved by choosing it
    }

    // With no phrases the list shows its header alone; Select still closes it with the empty field.
    void emptyList_data() { addEngineRows(); }
    void emptyList()
    {
        QFETCH(QString, engine);
        if (!open(engine))
            return;
        LetterStandIn letter(true, 0);
        letter.setText(QStringLiteral("متن"));
        QVERIFY(showActive(&letter.window));
        // Set inside the script while the picker still exists, then checked after the block once
        // the picker has gone.
        bool closed = false;
        {
            ModalScript script;
            script.next<ReadyDescriptionsForm>([&](ReadyDescriptionsForm *picker) {
                QCOMPARE(gridOf(picker)->model()->rowCount(), 0);
                QVERIFY(gridOf(picker)->horizontalHeader()->isVisible());
                QVERIFY(textBoxAt(picker, 0)->text().isEmpty());
                clickButton(picker, "cmdSelect");
                closed = !picker->isVisible();
            });
            QTest::keyClick(letter.summary, Qt::Key_F4);
        }
        QVERIFY(closed);
        // Selecting from an empty list leaves the summary untouched.
        QCOMPARE(letter.text(), QStringLiteral("متن"));
    }

    // A phrase that would not fit the summary is refused, not cut.
    void phraseTooLongForTheBox_data() { addEngineRows(); }
    void phraseTooLongForTheBox()
    {
        QFETCH(QString, engine);
        if (!open(engine))
            return;
        QVERIFY(seedPhrases());
        MessageRecorder recorder;
        // The box allows 12 characters and holds 10. Even the shortest seeded phrase, at 9, would
        // make 19, so the picker must refuse rather than cut.
        LetterStandIn letter(false, 12);
        letter.setText(QStringLiteral("نامه شماره"));
        QVERIFY(showActive(&letter.window));
        {
            ModalScript script;
            script.next<ReadyDescriptionsForm>(
                [](ReadyDescriptionsForm *picker) { clickButton(picker, "cmdSelect"); });
            QTest::keyClick(letter.summary, Qt::Key_F4);
        }
        QCOMPARE(letter.text(), QStringLiteral("نامه شماره"));
        QCOMPARE(recorder.messages.size(), 1);
        // The refusal mentions the 12-character limit and uses the letter window's title as its
        // own.
        QVERIFY(recorder.messages.constFirst().prompt.contains(QStringLiteral("12")));
        QCOMPARE(recorder.messages.constFirst().title, QStringLiteral("نامه وارده"));
    }

    // The menu asks for the list's right; the picker opens for anyone editing a letter.
    void rights_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("opens");
        // Three rows per engine. From the menu it opens only with the right, while the picker
        // opens even without it.
        for (const char *engine : {"sqlite", "psql"}) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(qPrintable(e + QStringLiteral(": menu with the right")))
                << e << true << true << true;
            QTest::newRow(qPrintable(e + QStringLiteral(": menu without it"))) << e << true << false << false;
            QTest::newRow(qPrintable(e + QStringLiteral(": picker without it")))
                << e << false << false << true;
        }
    }
    void rights()
    {
        QFETCH(QString, engine);
        QFETCH(bool, fromMenu);
        QFETCH(bool, right);
        QFETCH(bool, opens);
        if (!open(engine))
            return;
        QVERIFY(seedPhrases());
        // Undoes the full rights set by open(), so only the form rights and flags below decide.
        Session::fullRights = false;
        setAllFlags(false);
        CurrentUser::code = 12;
        // The "right" column chooses which list the user holds, {70} or {99}. The list is passed
        // through encode and split before being stored.
        CurrentUser::formRights = splitFormRights(encodeFormRights(right ? QList<int>{70} : QList<int>{99}));
        MessageRecorder recorder;
        QString picked;
        {
            ModalScript script;
            if (opens)
                script.next<ReadyDescriptionsForm>([&](ReadyDescriptionsForm *form) {
                    QCOMPARE(form->objectName(), QStringLiteral("frm_D_Sharh"));
                    // With flags off, New in the opened list must be refused and must not enter
                    // editing. This is the single message checked below.
                    clickButton(form, "cmdNew");
                    QVERIFY(!form->isEditing());
                    clickRow(gridOf(form), 1);
                    clickButton(form, "cmdSelect");
                });
            // The menu path opens the list by its command name. The picker path has no parent and
            // returns the chosen phrase.
            if (fromMenu)
                openCommand(QStringLiteral("frm_D_Sharh"));
            else
                picked = pickReadyDescription(nullptr);
        }
        // A message appears only when the window opened and New was refused. A menu refused for
        // lack of the right records none here.
        QCOMPARE(recorder.messages.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(recorder.messages.constFirst().prompt,
                     QStringLiteral("شما اجازه اضافه كردن اطلاعات را نداريد"));
        // Only the picker returns text, here the phrase of row 1. The menu path leaves picked
        // empty.
        QCOMPARE(picked, fromMenu ? QString() : Phrases.at(1));
    }
};

// Generates main(), which creates the application and runs every slot and data row of this class.
QTEST_MAIN(tst_readydescriptions)
#include "tst_readydescriptions.moc"
