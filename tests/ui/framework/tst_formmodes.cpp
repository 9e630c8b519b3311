// Browse and edit modes, the standard commands and the keys of a data window, driven as a
// clerk would: clicks and keys on a real window offscreen.

#include "AmountEdit.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "Framework.h"
#include "InputLanguage.h"
#include "RecordForm.h"
#include "Rights.h"
#include "Session.h"
#include "SolarDateEdit.h"
#include "TableLookupField.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Names of the command buttons. TestForm creates all of them by default, and the toggle rows test
// smaller subsets.
const QStringList allButtons = {QStringLiteral("cmdNew"),    QStringLiteral("cmdEdit"),
                                QStringLiteral("cmdSave"),   QStringLiteral("cmdDelete"),
                                QStringLiteral("cmdCancel"), QStringLiteral("cmdExit"),
                                QStringLiteral("cmdPrint"),  QStringLiteral("cmdSNew")};

// A data window designed in the browse state, carrying the recognised names it is given.
class TestForm : public RecordForm
{
public:
    // Every field starts disabled, as in the browse state, and every button starts enabled except
    // cmdSave and cmdCancel. The widgets are three text boxes TxT_0 to TxT_2, a date, a lookup, an
    // amount, a combo, a disabled frame holding two check boxes, and an optional two-column grid
    // named MSH.
    explicit TestForm(const QStringList &buttons = allButtons, bool withGrid = true)
    {
        setObjectName(QStringLiteral("frmTest"));
        setWindowTitle(QStringLiteral("فرم آزمايشي"));
        auto *layout = new QVBoxLayout(this);
        for (int i = 0; i < 3; ++i)
            layout->addWidget(field<QLineEdit>(QStringLiteral("TxT_%1").arg(i)));
        date = field<SolarDateEdit>(QStringLiteral("Z_Date_0"));
        layout->addWidget(date);
        lookup = field<TableLookupField>(QStringLiteral("Z_Select_0"));
        lookup->setTableName(QStringLiteral("Ds_Mozo"));
        layout->addWidget(lookup);
        price = field<AmountEdit>(QStringLiteral("Z_Price_0"));
        layout->addWidget(price);
        auto *combo = field<QComboBox>(QStringLiteral("Combox_0"));
        combo->addItems({QStringLiteral("فوري"), QStringLiteral("عادي")});
        layout->addWidget(combo);
        // The frame is disabled by design, so toggling into edit is expected to enable it and
        // toggling back to disable it again.
        auto *frame = new QGroupBox(this);
        frame->setObjectName(QStringLiteral("FrameMNU_0"));
        frame->setEnabled(false);
        auto *inner = new QVBoxLayout(frame);
        inner->addWidget(field<QCheckBox>(QStringLiteral("CheBox_0")));
        // ChBox_0 is made directly rather than through field(). clearEmptiesFieldsAndDatesAreToday
        // shows that clearFields leaves this box checked, while it clears CheBox_0.
        auto *kept = new QCheckBox(frame);
        kept->setObjectName(QStringLiteral("ChBox_0"));
        kept->setEnabled(false);
        inner->addWidget(kept);
        layout->addWidget(frame);
        if (withGrid) {
            auto *grid = new QTableView(this);
            grid->setObjectName(QStringLiteral("MSH"));
            // The model starts with no rows. addRow puts the name in column 0 and the code in
            // column 1, and the tests then expect loadFirstRow to report that code.
            model = new QStandardItemModel(0, 2, grid);
            grid->setModel(model);
            layout->addWidget(grid);
        }
        for (const QString &name : buttons) {
            auto *b = new QPushButton(name, this);
            b->setObjectName(name);
            b->setEnabled(name != QLatin1String("cmdSave") && name != QLatin1String("cmdCancel"));
            layout->addWidget(b);
            // Only cmdSNew and cmdPrint log their clicks. The keys test uses these entries to see
            // whether Ctrl+P printed and to confirm that Ctrl+N never ran SNew.
            if (name == QLatin1String("cmdSNew"))
                connect(b, &QPushButton::clicked, this, [this] { log << QStringLiteral("SNew"); });
            if (name == QLatin1String("cmdPrint"))
                connect(b, &QPushButton::clicked, this, [this] { log << QStringLiteral("Print"); });
        }
        wireStandardButtons();
        // Enter walks TxT_0, TxT_1 and then the date. enterMovesThroughTheFields expects the step
        // after the date to land on cmdSave, and TxT_2 is not in the chain.
        setEnterOrder(
            {namedControl(this, QStringLiteral("TxT_0")), namedControl(this, QStringLiteral("TxT_1")), date});
        // followGrid is called only when the grid MSH exists.
        if (withGrid)
            followGrid();
    }

    // Each field is created as a named child and disabled at once, so the designed state is the
    // browse state.
    template<class W> W *field(const QString &name)
    {
        auto *w = new W(this);
        w->setObjectName(name);
        w->setEnabled(false);
        return w;
    }

    using RecordForm::loadFirstRow;
    // Finds a text box by its TxT_ name, so it returns null for an index other than 0, 1 or 2.
    QLineEdit *txt(int i) const { return findChild<QLineEdit *>(QStringLiteral("TxT_%1").arg(i)); }
    void addRow(qint64 code, const QString &name)
    {
        model->appendRow({new QStandardItem(name), new QStandardItem(QString::number(code))});
    }

    // When set, saveRecord reports failure. This lets the save path be tested without its record
    // hooks changing.
    bool failSave = false;
    // Each hook appends one entry in call order. The tests read the first or last entry, or filter
    // the whole list.
    QStringList log;
    // Captures the date text at the moment of the save, which shows what a pending date entry was
    // completed to.
    QString savedDate;
    SolarDateEdit *date = nullptr;
    TableLookupField *lookup = nullptr;
    AmountEdit *price = nullptr;
    QStandardItemModel *model = nullptr;

protected:
    // Always succeeds, and writes the loaded code into TxT_0 so the record can be seen.
    bool loadRecord(qint64 code) override
    {
        log << QStringLiteral("L_Data %1").arg(code);
        txt(0)->setText(QString::number(code));
        return true;
    }
    // The date is copied before the return value is decided, so it is recorded even when the save
    // is made to fail.
    bool saveRecord(qint64 code) override
    {
        log << QStringLiteral("S_Data %1").arg(code);
        savedDate = date->text();
        return !failSave;
    }
    // The proposed code "7" is what commandsFollowTheirOrder expects in TxT_0 after cmdNew.
    void proposeCodes() override
    {
        log << QStringLiteral("New");
        txt(0)->setText(QStringLiteral("7"));
    }
};

// Maps each named widget to its own enabled flag. Unnamed children and children whose names start
// with qt_ are skipped, so the map holds only the controls the form itself created.
QMap<QString, bool> enabledStates(QWidget *form)
{
    QMap<QString, bool> states;
    for (QWidget *w : form->findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            states.insert(w->objectName(), !w->testAttribute(Qt::WA_Disabled));
    return states;
}

} // namespace

class TestFormModes : public QObject
{
    Q_OBJECT

private slots:
    // Session::today is fixed so that clearFields and the date completion can be compared against
    // a known value.
    void initTestCase()
    {
        initWidgetTestEnvironment();
        installFrameworkHooks();
        Session::today = QStringLiteral("1405/09/21");
    }
    // Runs before every test, so the layout change made in persianInputLayer does not leak into
    // the next test.
    void init() { setKeyboardLayout(1); }

    // The cancel role is cmdExit while browsing. While editing it is cmdCancel when that button
    // exists, otherwise cmdExit. With no buttons there is no cancel role at all.
    void toggleTwiceRestoresDesign_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("roleWhileEditing");
        QTest::newRow("every button") << allButtons << QStringLiteral("cmdCancel");
        QTest::newRow("no cancel button")
            << QStringList{QStringLiteral("cmdNew"), QStringLiteral("cmdSave"), QStringLiteral("cmdExit")}
            << QStringLiteral("cmdExit");
        QTest::newRow("no buttons at all") << QStringList{} << QString();
    }
    void toggleTwiceRestoresDesign()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, roleWhileEditing);
        TestForm form(buttons);
        const auto designed = enabledStates(&form);
        const QString roleWhileBrowsing =
            buttons.contains(QStringLiteral("cmdExit")) ? QStringLiteral("cmdExit") : QString();
        auto roleName = [&] { return cancelRole(&form) ? cancelRole(&form)->objectName() : QString(); };
        QCOMPARE(roleName(), roleWhileBrowsing);

        toggleEditState(&form);
        const auto editing = enabledStates(&form);
        // On the first toggle every recognised control must flip. Recognised means MSH, a cmd
        // name, or a name containing an underscore.
        for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
            // Controls the framework does not know keep their state; ChBox is flipped, not cleared.
            const bool known = it.key() == QLatin1String("MSH") ||
                               it.key().startsWith(QLatin1String("cmd")) ||
                               it.key().contains(QLatin1Char('_'));
            if (known)
                QVERIFY2(editing.value(it.key()) != it.value(), qPrintable(it.key()));
        }
        QCOMPARE(roleName(), roleWhileEditing);

        toggleEditState(&form);
        // The second toggle must restore the exact designed map, including controls the first
        // toggle left alone.
        QCOMPARE(enabledStates(&form), designed);
        QCOMPARE(roleName(), roleWhileBrowsing);
    }

    void clearEmptiesFieldsAndDatesAreToday()
    {
        TestForm form;
        toggleEditState(&form);
        form.txt(1)->setText(QStringLiteral("متن"));
        form.date->setText(QStringLiteral("1390/01/02"));
        auto *combo = form.findChild<QComboBox *>(QStringLiteral("Combox_0"));
        combo->setCurrentIndex(1);
        form.findChild<QCheckBox *>(QStringLiteral("CheBox_0"))->setChecked(true);
        form.findChild<QCheckBox *>(QStringLiteral("ChBox_0"))->setChecked(true);
        form.lookup->setText(QStringLiteral("قرارداد"));
        form.price->setText(QStringLiteral("250000"));

        // The test expects clearFields to empty the lookup, its id, the amount and the text boxes.
        clearFields(&form);
        QCOMPARE(form.lookup->text(), QString());
        QCOMPARE(form.lookup->id(), QString());
        QCOMPARE(form.price->text(), QString());
        QCOMPARE(form.txt(1)->text(), QString());
        // Dates are not emptied but set to Session::today.
        QCOMPARE(form.date->text(), Session::today);
        QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("CheBox_0"))->isChecked());
        // ChBox_0 keeps its check while CheBox_0 is cleared, which matches the toggle rule that
        // ChBox is flipped, not cleared.
        QVERIFY(form.findChild<QCheckBox *>(QStringLiteral("ChBox_0"))->isChecked());
    }

    void commandsFollowTheirOrder()
    {
        TestForm form;
        QVERIFY(showActive(&form));
        // An empty grid: Edit and Delete do nothing.
        form.startEdit();
        form.deleteRecord();
        QVERIFY(!form.isEditing());

        form.addRow(4, QStringLiteral("اول"));
        form.addRow(9, QStringLiteral("دوم"));
        // With rows 4 and 9 present, the first row's code 4 becomes current and its load is the
        // latest hook call.
        form.loadFirstRow();
        QCOMPARE(form.code(), 4);
        QCOMPARE(form.log.last(), QStringLiteral("L_Data 4"));

        // Clicking cmdNew enters edit mode with code 0 and the proposed text, and puts the focus
        // on TxT_0.
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("cmdNew")), Qt::LeftButton);
        QVERIFY(form.isEditing());
        QCOMPARE(form.code(), 0);
        QCOMPARE(form.txt(0)->text(), QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), form.txt(0));

        // A failed save stays editing with what was typed.
        form.txt(1)->setText(QStringLiteral("نامه"));
        form.failSave = true;
        // failSave is set, so this save reports failure and the form must neither leave edit mode
        // nor lose the typed text.
        form.save();
        QVERIFY(form.isEditing());
        QCOMPARE(form.txt(1)->text(), QStringLiteral("نامه"));

        // Cancel with no record current takes the first row and loads it again (the typed
        // text goes only once the clerk has said so).
        MessageRecorder question;
        // The recorder has no queued answer. The test still expects one question, followed by the
        // end of editing.
        form.cancelEdit();
        QCOMPARE(question.messages.size(), 1);
        QVERIFY(!form.isEditing());
        QCOMPARE(form.code(), 4);
        QCOMPARE(form.log.last(), QStringLiteral("L_Data 4"));
        // After the cancel the focus lands on cmdNew.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdNew"));
    }

    void closeBoxKeepsAnEdit()
    {
        TestForm form;
        QVERIFY(showActive(&form));
        form.startNew();
        form.txt(1)->setText(QStringLiteral("نيمه كاره"));
        // While an edit is open, the close request is refused and the window stays visible.
        form.close();
        QVERIFY(form.isVisible());
        MessageRecorder question;
        // Once the edit is cancelled, closing works.
        form.cancelEdit();
        form.close();
        QVERIFY(!form.isVisible());
    }

    // Esc (the cancel role) throws typed values away only after the question, whose answer at
    // hand is "خير"; an edit that changed nothing ends at once.
    void escAsksBeforeLosingChanges_data()
    {
        // The answer values are queued into the recorder, and each row's name says which reply it
        // stands for.
        QTest::addColumn<bool>("type");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("stillEditing");
        QTest::newRow("nothing typed") << false << 6 << 0 << false;
        QTest::newRow("typed, the clerk confirms") << true << 6 << 1 << false;
        QTest::newRow("typed, the clerk says no") << true << 7 << 1 << true;
        QTest::newRow("typed, the question is closed") << true << 2 << 1 << true;
    }
    void escAsksBeforeLosingChanges()
    {
        QFETCH(bool, type);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, stillEditing);
        TestForm form;
        form.addRow(4, QStringLiteral("اول"));
        QVERIFY(showActive(&form));
        form.loadFirstRow();
        // Ctrl+E goes to the focused widget, or to the form when nothing has focus yet.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_E,
                        Qt::ControlModifier);
        // QTRY is used because command keys run from a timer, as the keys test notes.
        QTRY_VERIFY(form.isEditing());
        form.txt(1)->setFocus();
        if (type)
            typeText(form.txt(1), QStringLiteral("نامه"));
        MessageRecorder recorder;
        // The answer is queued before Esc so that the question raised by Esc receives it.
        recorder.answers << answer;
        QTest::keyClick(form.txt(1), Qt::Key_Escape);
        QCOMPARE(recorder.messages.size(), questions);
        if (questions > 0) {
            QCOMPARE(recorder.messages.first().prompt, RecordForm::UnsavedChangesQuestion);
            QCOMPARE(recorder.messages.first().type, 3);
        }
        QCOMPARE(form.isEditing(), stillEditing);
        // When the question is refused or closed, the typed text is still there.
        if (stillEditing)
            QCOMPARE(form.txt(1)->text(), QStringLiteral("نامه"));
    }

    // The Enter chain ends on Save, and Enter there saves.
    void enterOnSaveSaves()
    {
        TestForm form;
        QVERIFY(showActive(&form));
        form.startNew();
        // Emitting entryDone stands in for the date field finishing, which is the last step of the
        // Enter chain.
        emit form.date->entryDone();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdSave"));
        form.log.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The save hook receives code 0 because the record is new.
        QCOMPARE(form.log.value(0), QStringLiteral("S_Data 0"));
        QVERIFY(!form.isEditing());
    }

    void keys_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("stillEditing");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("ran");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Ctrl+S editing saves")
            << true << int(Qt::Key_S) << ctrl << false << true << QStringLiteral("S_Data 0");
        QTest::newRow("Ctrl+S browsing does nothing")
            << false << int(Qt::Key_S) << ctrl << false << true << QString();
        QTest::newRow("Ctrl+Shift+S does nothing")
            << true << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << true << true
            << QString();
        // stillEditing is true here because New starts an edit from the browse state.
        QTest::newRow("Ctrl+N runs New, not the detail list's New")
            << false << int(Qt::Key_N) << ctrl << true << true << QStringLiteral("New");
        QTest::newRow("Ctrl+P prints")
            << false << int(Qt::Key_P) << ctrl << false << true << QStringLiteral("Print");
        QTest::newRow("F12 editing does nothing")
            << true << int(Qt::Key_F12) << 0 << true << true << QString();
        QTest::newRow("F12 browsing closes") << false << int(Qt::Key_F12) << 0 << false << false << QString();
        // Esc in an edit with nothing typed cancels without a question and reloads the current
        // record 4.
        QTest::newRow("Esc editing cancels")
            << true << int(Qt::Key_Escape) << 0 << false << true << QStringLiteral("L_Data 4");
        QTest::newRow("Esc browsing closes")
            << false << int(Qt::Key_Escape) << 0 << false << false << QString();
    }
    void keys()
    {
        QFETCH(bool, editing);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, stillEditing);
        QFETCH(bool, visible);
        QFETCH(QString, ran);
        TestForm form;
        form.addRow(4, QStringLiteral("اول"));
        QVERIFY(showActive(&form));
        form.loadFirstRow();
        if (editing)
            form.startNew();
        // The log is cleared after the setup, so entry 0 is the first hook run by the key.
        form.log.clear();
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A command key runs from a timer once the field being left is done.
        QTRY_VERIFY(!formKeyPending());
        QCOMPARE(form.isEditing(), stillEditing);
        QCOMPARE(form.isVisible(), visible);
        QCOMPARE(form.log.value(0), ran);
        QVERIFY(!form.log.contains(QStringLiteral("SNew")));
    }

    // Ctrl+S while the year box holds "5": the date field completes its year before the save.
    void ctrlSCompletesTheFieldBeingLeft()
    {
        TestForm form;
        QVERIFY(showActive(&form));
        form.startNew();
        // The year box receives a single "5". The expected saved date starts with "1405/", the
        // year of Session::today, so the test expects the short year to be completed before the
        // save runs.
        QLineEdit *year = form.date->box(0);
        year->setFocus();
        year->selectAll();
        typeText(year, QStringLiteral("5"));
        QTest::keyClick(year, Qt::Key_S, Qt::ControlModifier);
        // The save runs from a timer, hence the wait.
        QTRY_VERIFY(form.log.last().startsWith(QLatin1String("S_Data")));
        QVERIFY2(form.savedDate.startsWith(QLatin1String("1405/")), qPrintable(form.savedDate));
        QVERIFY(!form.isEditing());
    }

    // Two shortcuts in quick succession each run once, in order; a Persian Ctrl key counts
    // by its Latin key.
    void quickShortcutsAndPersianLayout()
    {
        TestForm form;
        form.addRow(4, QStringLiteral("اول"));
        QVERIFY(showActive(&form));
        form.loadFirstRow();
        QWidget *w = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        // The second shortcut goes to whatever has the focus after the first key, without waiting
        // for the first command to run.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(form.log.contains(QStringLiteral("S_Data 0")));
        // Only the New and S_Data entries are kept. Each must appear exactly once and in the order
        // the keys were pressed.
        const QStringList commands = form.log.filter(QRegularExpression(QStringLiteral("^(New|S_Data)")));
        QCOMPARE(commands, (QStringList{QStringLiteral("New"), QStringLiteral("S_Data 0")}));

        form.log.clear();
        // Ctrl with the key that types "ش" on a Persian layout: the Latin A is no command,
        // "ث" is E (edit).
        QKeyEvent persianE(QEvent::KeyPress, int(u'ث'), Qt::ControlModifier, QString());
        // The event carries only the Persian character code and no text. It must still be read as
        // Ctrl+E and start an edit.
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &form, &persianE);
        QTRY_VERIFY(form.isEditing());
    }

    void enterMovesThroughTheFields()
    {
        TestForm form;
        QVERIFY(showActive(&form));
        form.startNew();
        form.txt(0)->setFocus();
        // Enter leaves TxT_0 because it already holds the proposed "7".
        QTest::keyClick(form.txt(0), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.txt(1));
        // An empty box keeps the focus.
        QTest::keyClick(form.txt(1), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.txt(1));
        typeText(form.txt(1), QStringLiteral("x"));
        QTest::keyClick(form.txt(1), Qt::Key_Return);
        // The date is a composite, so the test only checks that the focus is somewhere inside it.
        QVERIFY(form.date->isAncestorOf(QApplication::focusWidget()));
        // The date field says it is done with Enter in its day box; the last field goes to Save.
        emit form.date->entryDone();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdSave"));
    }

    void focusedTextBoxIsHighlighted()
    {
        TestForm form;
        QVERIFY(showActive(&form));
        form.startNew();
        form.txt(1)->setFocus();
        // The highlight is a stylesheet colour that moves with the focus: it is added to the
        // focused box and removed from the box being left.
        QVERIFY(form.txt(1)->styleSheet().contains(QLatin1String("rgb(245, 254, 211)")));
        form.txt(2)->setFocus();
        QVERIFY(!form.txt(1)->styleSheet().contains(QLatin1String("rgb(245, 254, 211)")));
        QVERIFY(form.txt(2)->styleSheet().contains(QLatin1String("rgb(245, 254, 211)")));
    }

    void digitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latin digits") << QStringLiteral("123") << QString() << QStringLiteral("123");
        // Persian and Arabic-Indic digits are stored as Latin digits.
        QTest::newRow("persian and arabic-indic digits")
            << QStringLiteral("۱۲٣٤") << QString() << QStringLiteral("1234");
        // Letters, punctuation and spaces are dropped, and only the digits are kept in order.
        QTest::newRow("letters, punctuation, persian letters")
            << QStringLiteral("a1-ب.2 ") << QString() << QStringLiteral("12");
        QTest::newRow("paste keeps the digits")
            << QString() << QStringLiteral("شماره ۴۵-۶") << QStringLiteral("456");
    }
    void digitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        QDialog window;
        auto *box = new QLineEdit(&window);
        makeDigitsOnly(box);
        QVERIFY(showActive(&window));
        box->setFocus();
        typeText(box, typed);
        if (!pasted.isEmpty()) {
            // A paste goes through the same digit filter as typing.
            QApplication::clipboard()->setText(pasted);
            box->paste();
        }
        QCOMPARE(box->text(), expected);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Backspace still works on the filtered text and removes its last digit.
        QCOMPARE(box->text(), expected.chopped(1));
    }

    // NUL and other control characters never stay in a text box, however they arrive;
    // multi-line boxes keep their line breaks.
    void controlCharactersAreDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A single NUL character, which is joined into the test strings.
        const QString nul = QString(QChar(0));
        QTest::newRow("pasted") << QStringLiteral("paste")
                                << QStringLiteral("x") + nul + QStringLiteral("y\tz\x1b")
                                << QStringLiteral("xyz");
        QTest::newRow("set from code")
            << QStringLiteral("set") << QStringLiteral("نامه") + nul + QStringLiteral("\r\n")
            << QStringLiteral("نامه");
        QTest::newRow("set before the box is shown")
            << QStringLiteral("early") << QStringLiteral("a") + nul + QStringLiteral("b")
            << QStringLiteral("ab");
        QTest::newRow("multi-line keeps its lines")
            << QStringLiteral("lines") << QStringLiteral("سطر ۱\nسطر") + nul + QStringLiteral("\x07 ۲")
            << QStringLiteral("سطر ۱\nسطر ۲");
    }
    void controlCharactersAreDropped()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QDialog window;
        auto *box = new QLineEdit(&window);
        auto *lines = new QPlainTextEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(lines);
        // The "early" row sets the text before the window is shown, to check that the filter
        // already applies then.
        if (how == QLatin1String("early"))
            box->setText(text);
        QVERIFY(showActive(&window));
        box->setFocus();
        if (how == QLatin1String("paste")) {
            QApplication::clipboard()->setText(text);
            // The paste is made with the Ctrl+V key rather than by calling paste().
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("set")) {
            box->setText(text);
        } else if (how == QLatin1String("lines")) {
            lines->setPlainText(text);
            // The multi-line box keeps "\n" but drops NUL and the other control characters. The
            // single-line box is not involved in this row.
            QCOMPARE(lines->toPlainText(), expected);
            return;
        }
        QCOMPARE(box->text(), expected);
    }

    void persianInputLayer_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Layout 1 turns typed Latin letters into Persian ones, and layout 2 leaves them as they
        // are. Digits and spaces pass through unchanged.
        QTest::newRow("persian layout maps latin letters")
            << 1 << false << QStringLiteral("sghl 12") << QStringLiteral("سلام 12");
        QTest::newRow("capitals with a sign of their own")
            << 1 << false << QStringLiteral("Hf") << QStringLiteral("آب");
        QTest::newRow("text already persian is left alone")
            << 1 << false << QStringLiteral("نامه") << QStringLiteral("نامه");
        QTest::newRow("latin layout") << 2 << false << QStringLiteral("sghl") << QStringLiteral("sghl");
        QTest::newRow("passwords stay latin")
            << 1 << true << QStringLiteral("sghl") << QStringLiteral("sghl");
        QTest::newRow("latin boxes stay latin")
            << 1 << false << QStringLiteral("pc-12") << QStringLiteral("pc-12");
    }
    void persianInputLayer()
    {
        QFETCH(int, layout);
        QFETCH(bool, password);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QDialog window;
        auto *box = new QLineEdit(&window);
        if (password)
            box->setEchoMode(QLineEdit::Password);
        // The row is picked out by its data tag, so renaming that row changes which box gets
        // setLatinInput.
        if (QByteArray(QTest::currentDataTag()).startsWith("latin boxes"))
            setLatinInput(box);
        QVERIFY(showActive(&window));
        box->setFocus();
        // The layout is set after the box has the focus. init puts layout 1 back before the next
        // test.
        setKeyboardLayout(layout);
        typeText(box, typed);
        QCOMPARE(box->text(), expected);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QVariantList>("values");
        // splitConditions is expected to give one Equal condition on the named field for each
        // piece between delimiters.
        QTest::newRow("server and instance") << QStringLiteral("SRV\\NORVAK") << QStringLiteral("\\") << false
                                             << QVariantList{QStringLiteral("SRV"), QStringLiteral("NORVAK")};
        // In numeric mode each piece becomes a double. A piece that is not a number, like "x",
        // becomes 0.0, and "3x" becomes 3.0.
        QTest::newRow("numbers") << QStringLiteral("12@3x@y") << QStringLiteral("@") << true
                                 << QVariantList{12.0, 3.0, 0.0};
        // A quote is kept inside the value rather than split or removed.
        QTest::newRow("a quote stays a value") << QStringLiteral("O'Neil") << QStringLiteral("@") << false
                                               << QVariantList{QStringLiteral("O'Neil")};
        // Empty text gives no conditions.
        QTest::newRow("empty text") << QString() << QStringLiteral("@") << false << QVariantList{};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(bool, numeric);
        QFETCH(QVariantList, values);
        SqlConditions expected;
        for (const QVariant &v : std::as_const(values))
            expected.append({QStringLiteral("Name"), SqlCondition::Equal, v});
        QCOMPARE(splitConditions(text, delimiter, QStringLiteral("Name"), numeric), expected);
    }

    void formShowChecksRights()
    {
        // The user is reset both before and after, so the rights set here do not reach other
        // tests.
        resetCurrentUser();
        loadCatalogue();
        TestForm form;
        // The form is renamed before the rights are checked. The expected results show that the
        // rights are looked up for this form.
        form.setObjectName(QStringLiteral("frmTUser"));
        CurrentUser::code = 5;
        CurrentUser::formRights = splitFormRights(encodeFormRights({1, 11}));
        // The first rights set is expected to refuse the form and keep it hidden, and the second
        // to show it.
        QVERIFY(!showForm(&form, false, true));
        QVERIFY(!form.isVisible());
        CurrentUser::formRights = splitFormRights(encodeFormRights({103}));
        QVERIFY(showForm(&form, false, true));
        QVERIFY(form.isVisible());
        form.close();
        resetCurrentUser();
    }

    void fileOpenCancelled()
    {
        QString seenTitle;
        ModalScript script;
        // The script handles the next QFileDialog. It records the dialog's title and presses
        // Escape in it.
        script.next<QFileDialog>([&](QFileDialog *dialog) {
            seenTitle = dialog->windowTitle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // A cancelled dialog is expected to make chooseFileToOpen return an empty string.
        QCOMPARE(chooseFileToOpen(nullptr, QStringLiteral("a.sql"), QStringLiteral("SQL (*.SQL)"), QString(),
                                  QStringLiteral("/tmp")),
                 QString());
        // The dialog takes its title from ProgramTitle rather than from any argument passed to
        // chooseFileToOpen.
        QCOMPARE(seenTitle, ProgramTitle);
    }
};

QTEST_MAIN(TestFormModes)
#include "tst_formmodes.moc"
