// Required-field checks: which texts pass each kind, what the clerk is told, and where the
// focus goes afterwards.
#include "RequiredInput.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

class tst_checkinput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initWidgetTestEnvironment(); }

    // Kind 0 is expected to fail on empty or whitespace-only text. Kind 1 passes only numbers of
    // at least 0.001; Persian digits with a group separator pass, and a leading number followed by
    // text passes. Zero, a negative number or a non-number fail with the same message. Kind 2
    // fails when the combo has no current item. A disabled control still fails with its message.
    void kinds_data()
    {
        QTest::addColumn<QString>("control"); // "edit" or "combo"
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // The expected return value of requireInput is derived from this column: an empty message
        // means true, anything else means false.
        QTest::addColumn<QString>("message"); // empty: the check passes
        const QString complete = QStringLiteral("لطفاً اطلاعات را كامل كنيد");
        const QString tooSmall = QStringLiteral("مقدار ورودي شما كمتر از حد مجاز است");
        const QString choose = QStringLiteral("لطفاً يكي از گزينه ها را انتخاب نمائيد");
        const QString edit = QStringLiteral("edit"), combo = QStringLiteral("combo");
        QTest::newRow("0 text") << edit << 0 << QStringLiteral("نامه") << true << QString();
        QTest::newRow("0 empty") << edit << 0 << QString() << true << complete;
        QTest::newRow("0 spaces") << edit << 0 << QStringLiteral("   ") << true << complete;
        QTest::newRow("0 empty disabled") << edit << 0 << QString() << false << complete;
        QTest::newRow("1 amount") << edit << 1 << QStringLiteral("12500") << true << QString();
        QTest::newRow("1 Persian digits") << edit << 1 << QStringLiteral("۱۲٬۵۰۰") << true << QString();
        QTest::newRow("1 smallest") << edit << 1 << QStringLiteral("0.001") << true << QString();
        QTest::newRow("1 below") << edit << 1 << QStringLiteral("0.0009") << true << tooSmall;
        QTest::newRow("1 zero") << edit << 1 << QStringLiteral("0") << true << tooSmall;
        QTest::newRow("1 negative") << edit << 1 << QStringLiteral("-5") << true << tooSmall;
        QTest::newRow("1 not a number") << edit << 1 << QStringLiteral("ده") << true << tooSmall;
        QTest::newRow("1 number then text") << edit << 1 << QStringLiteral("7 ريال") << true << QString();
        QTest::newRow("2 chosen") << combo << 2 << QStringLiteral("عادي") << true << QString();
        QTest::newRow("2 nothing chosen") << combo << 2 << QString() << true << choose;
        QTest::newRow("2 nothing chosen disabled") << combo << 2 << QString() << false << choose;
        // A kind outside 0 to 2 is expected to pass even with empty text, and to raise no message.
        QTest::newRow("other kind") << edit << 3 << QString() << true << QString();
    }
    void kinds()
    {
        QFETCH(QString, control);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, message);

        QWidget form;
        // The message title is later compared with this window title, so a failing check names the
        // window that holds the control.
        form.setWindowTitle(QStringLiteral("ثبت نامه وارده"));
        auto *layout = new QVBoxLayout(&form);
        // Focus is parked on this box before the check, so the test can tell whether requireInput
        // moved it.
        auto *other = new QLineEdit;
        layout->addWidget(other);
        QWidget *checked = nullptr;
        QComboBox *combo = nullptr;
        if (control == QLatin1String("combo")) {
            combo = new QComboBox;
            combo->addItems({QStringLiteral("عادي"), QStringLiteral("فوري")});
            // An empty text in a combo row stands for "nothing chosen" and is set up as index -1.
            // Any other text selects the first item.
            combo->setCurrentIndex(text.isEmpty() ? -1 : 0);
            checked = combo;
        } else {
            checked = new QLineEdit(text);
        }
        layout->addWidget(checked);
        // Disabled rows show that a failure is still reported even though the control itself
        // cannot take the focus.
        checked->setEnabled(enabled);
        QVERIFY(showActive(&form));
        other->setFocus();

        // The recorder is created before the call so that it captures any message requireInput
        // raises.
        MessageRecorder r;
        QCOMPARE(requireInput(checked, kind), message.isEmpty());
        if (message.isEmpty()) {
            // On a pass no message appears and the focus stays on the other box.
            QCOMPARE(r.messages.size(), 0);
            QCOMPARE(QApplication::focusWidget(), other);
            return;
        }
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, message);
        // On a failure exactly one message is raised, and its type is compared as the plain value
        // 0.
        QCOMPARE(r.messages.constFirst().type, 0);
        QCOMPARE(r.messages.constFirst().title, QStringLiteral("ثبت نامه وارده"));
        // Kind 2 drops the list down so that the clerk can choose at once; the list then
        // has the keyboard.
        if (combo)
            QTRY_COMPARE(combo->view()->isVisible(), enabled);
        // If the failing combo is enabled, the focus goes to its open list. If an edit is enabled,
        // the focus goes to the edit itself. If the control is disabled, the focus stays on the
        // other box.
        if (combo && enabled)
            QVERIFY(combo->view()->hasFocus());
        else
            QCOMPARE(QApplication::focusWidget(), enabled ? checked : other);
    }
};

QTEST_MAIN(tst_checkinput)
#include "tst_checkinput.moc"
