// The amount field and the national-code field, typed into offscreen as a clerk would.
#include "AmountEdit.h"
#include "NationalIdEdit.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Each private slot is run by QtTest in declaration order; a slot with a matching _data function
// runs once per row added there, and init and cleanup wrap every one of those runs, so each row
// starts with a freshly built window.
class tst_amountedit : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. The layout direction is set application-wide here, before init
    // builds any widget, so every field is created under a right-to-left layout.
    void initTestCase();
    void init();
    void cleanup();

    void formatNumber_data();
    void formatNumber();
    void typing_data();
    void typing();
    void pasteKeepsDigits();
    void groupedOnlyWhileNotEdited();
    void reentryKeepsDigits_data();
    void reentryKeepsDigits();
    void pasteBeyondTheLargestIsRefused();
    void enter_data();
    void enter();
    void hostChangesTypedKeys();
    void priceAndWords_data();
    void priceAndWords();
    void escRunsExitOrCancel_data();
    void escRunsExitOrCancel();

    void meliRoundTrip_data();
    void meliRoundTrip();
    void meliTyping();

private:
    // Owns the whole window. The three raw pointers below point at its children, so they dangle
    // once cleanup resets it; init reassigns them before every run.
    std::unique_ptr<QWidget> m_window;
    AmountEdit *m_price = nullptr;
    NationalIdEdit *m_meli = nullptr;
    // A plain neighbour edit that exists only so focus can be moved out of the amount field, which
    // is what triggers its grouped display.
    QLineEdit *m_next = nullptr;
};

void tst_amountedit::initTestCase()
{
    initWidgetTestEnvironment();
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

void tst_amountedit::init()
{
    // Each widget is parented to the window, so resetting m_window in cleanup deletes the layout
    // and all the fields together.
    m_window = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(m_window.get());
    m_price = new AmountEdit(m_window.get());
    m_price->setObjectName(QStringLiteral("Z_Price_0"));
    m_price->setEnabled(true);
    m_meli = new NationalIdEdit(m_window.get());
    m_meli->setObjectName(QStringLiteral("Z_Meli_0"));
    m_next = new QLineEdit(m_window.get());
    layout->addWidget(m_price);
    layout->addWidget(m_meli);
    layout->addWidget(m_next);
    // The window must be shown and active, or the setFocus calls and key clicks in the tests would
    // not reach the boxes.
    QVERIFY(showActive(m_window.get()));
}

void tst_amountedit::cleanup()
{
    m_window.reset();
}

// groupDigits takes a QVariant, so rows mix numbers and text. Null, numeric zero and the text
// "000" all give an empty string rather than "0". A double is rounded, so 1234.6 becomes 1,235.
// Text is read digit by digit, so commas are dropped, leading zeros vanish, and 21 digits survive
// where a double would lose precision.
void tst_amountedit::formatNumber_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << QStringLiteral(",") << QString();
    QTest::newRow("zero") << QVariant(0.0) << QStringLiteral(",") << QString();
    QTest::newRow("zero text") << QVariant(QStringLiteral("000")) << QStringLiteral(",") << QString();
    QTest::newRow("three digits") << QVariant(950) << QStringLiteral(",") << QStringLiteral("950");
    QTest::newRow("million") << QVariant(1234567.0) << QStringLiteral(",") << QStringLiteral("1,234,567");
    QTest::newRow("decimals round") << QVariant(1234.6) << QStringLiteral(",") << QStringLiteral("1,235");
    QTest::newRow("grouped text read by digits")
        << QVariant(QStringLiteral("1,234,567")) << QStringLiteral(",") << QStringLiteral("1,234,567");
    QTest::newRow("leading zeros") << QVariant(QStringLiteral("0012000")) << QStringLiteral(",")
                                   << QStringLiteral("12,000");
    QTest::newRow("other separator") << QVariant(1234567) << QStringLiteral("/")
                                     << QStringLiteral("1/234/567");
    QTest::newRow("21 digits") << QVariant(QStringLiteral("123456789012345678901")) << QStringLiteral(",")
                               << QStringLiteral("123,456,789,012,345,678,901");
}

void tst_amountedit::formatNumber()
{
    QFETCH(QVariant, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(groupDigits(value, separator), expected);
}

void tst_amountedit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("amount");
    // Case "twelve digits at most": typing 13 digits keeps the first 12, 123456789012, and shows
    // one TooLargeMessage. Case "plus that would not fit": "+" on ten digits would append three
    // zeros and give 13 digits, so it is refused and the text is left as it was.
    QTest::addColumn<bool>("refused"); // a key was refused with the largest amount's message
    QTest::newRow("plus is thousands")
        << QStringLiteral("25+") << QStringLiteral("25000") << 25000.0 << false;
    QTest::newRow("minus is hundreds") << QStringLiteral("7-") << QStringLiteral("700") << 700.0 << false;
    QTest::newRow("both") << QStringLiteral("1+5-") << QStringLiteral("1000500") << 1000500.0 << false;
    QTest::newRow("Persian and Arabic digits")
        << QStringLiteral("۱۲٣") << QStringLiteral("123") << 123.0 << false;
    QTest::newRow("letters are refused") << QStringLiteral("1a,ب2") << QStringLiteral("12") << 12.0 << false;
    QTest::newRow("plus that would not fit is refused")
        << QStringLiteral("1234567890+") << QStringLiteral("1234567890") << 1234567890.0 << true;
    QTest::newRow("twelve digits at most")
        << QStringLiteral("1234567890123") << QStringLiteral("123456789012") << 123456789012.0 << true;
    // Leading zeros are not counted against the twelve-digit limit, so fourteen typed characters
    // are kept and the amount is still 999999999999 with no message.
    QTest::newRow("leading zeros do not count")
        << QStringLiteral("00999999999999") << QStringLiteral("00999999999999") << 999999999999.0 << false;
}

void tst_amountedit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(double, amount);
    QFETCH(bool, refused);
    QSignalSpy changes(m_price, &AmountEdit::Change);
    // The recorder is created before typing so that it captures every prompt the field raises
    // during this row.
    MessageRecorder messages;
    m_price->box()->setFocus();
    typeText(m_price->box(), keys);
    QCOMPARE(m_price->text(), text);
    QCOMPARE(m_price->price(), amount);
    QVERIFY(changes.count() > 0);
    // A refused key says why; nothing typed before it is lost.
    QCOMPARE(messages.messages.size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(messages.messages.first().prompt, AmountEdit::TooLargeMessage);
    // Backspace removes only the last character. For example, "+" expands to real zeros in the
    // text, so "25000" becomes "2500" rather than "25".
    QTest::keyClick(m_price->box(), Qt::Key_Backspace);
    QCOMPARE(m_price->text(), text.chopped(1));
}

void tst_amountedit::pasteKeepsDigits()
{
    m_price->box()->setFocus();
    // The clipboard holds Persian digits, a separator and a currency word. Only the digits should
    // survive, converted to ASCII.
    QGuiApplication::clipboard()->setText(QStringLiteral("۱٬۲۳۴ ریال"));
    QTest::keyClick(m_price->box(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_price->text(), QStringLiteral("1234"));
    QCOMPARE(m_price->price(), 1234.0);
}

void tst_amountedit::groupedOnlyWhileNotEdited()
{
    m_price->box()->setFocus();
    typeText(m_price->box(), QStringLiteral("1234567"));
    m_next->setFocus();
    QCOMPARE(m_price->text(), QStringLiteral("1,234,567"));
    QCOMPARE(m_price->price(), 1234567.0);
    m_price->box()->setFocus();
    // Focusing the box again shows ungrouped digits, so the clerk edits plain digits while the
    // grouped form exists only outside the field.
    QCOMPARE(m_price->text(), QStringLiteral("1234567"));
    // Leaving groups with "," whatever SP_CHR holds.
    m_price->setProperty("separator", QStringLiteral("/"));
    m_next->setFocus();
    QCOMPARE(m_price->text(), QStringLiteral("1,234,567"));
}

void tst_amountedit::reentryKeepsDigits_data()
{
    QTest::addColumn<QString>("digits");
    QTest::newRow("ten digits") << QStringLiteral("1234567890");
    QTest::newRow("eleven digits") << QStringLiteral("12345678901");
    QTest::newRow("the largest amount") << QStringLiteral("999999999999");
}

void tst_amountedit::reentryKeepsDigits()
{
    QFETCH(QString, digits);
    // The largest row, 999999999999, is below 2^53, so the double comparison with price() is
    // exact.
    const double amount = digits.toDouble();
    m_price->box()->setFocus();
    typeText(m_price->box(), digits);
    // Three round trips make sure repeated grouping and ungrouping neither loses nor adds digits,
    // up to the full twelve.
    for (int round = 0; round < 3; ++round) {
        m_next->setFocus();
        QCOMPARE(m_price->text(), groupDigits(digits, QStringLiteral(",")));
        QCOMPARE(m_price->price(), amount);
        m_price->box()->setFocus();
        QCOMPARE(m_price->text(), digits);
        QCOMPARE(m_price->price(), amount);
    }
    // An amount set from code while the clerk is in the box keeps its digits too.
    m_price->setProperty("price", amount);
    QCOMPARE(m_price->text(), digits);
    m_next->setFocus();
    QCOMPARE(m_price->text(), groupDigits(digits, QStringLiteral(",")));
}

void tst_amountedit::pasteBeyondTheLargestIsRefused()
{
    m_price->box()->setFocus();
    typeText(m_price->box(), QStringLiteral("12345"));
    MessageRecorder messages;
    // Pasting "12345678" at the caret after "12345" would make 13 digits. The paste is rejected as
    // a whole, the text is unchanged, and one message is recorded.
    QGuiApplication::clipboard()->setText(QStringLiteral("12345678"));
    QTest::keyClick(m_price->box(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_price->text(), QStringLiteral("12345"));
    QCOMPARE(messages.messages.size(), 1);
    // Pasted over a selection, the same digits fit.
    m_price->box()->selectAll();
    QTest::keyClick(m_price->box(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_price->text(), QStringLiteral("12345678"));
    QCOMPARE(messages.messages.size(), 1);
}

void tst_amountedit::enter_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("keys");
    // Holds the number of times entryDone should fire for one Return press. A required field with
    // empty text or "0" gives 0; a typed amount, or an empty field that is not required, gives 1.
    QTest::addColumn<int>("keyLost");
    QTest::newRow("required, empty") << true << QString() << 0;
    QTest::newRow("required, zero") << true << QStringLiteral("0") << 0;
    QTest::newRow("required, amount") << true << QStringLiteral("5") << 1;
    QTest::newRow("not required, empty") << false << QString() << 1;
}

void tst_amountedit::enter()
{
    QFETCH(bool, required);
    QFETCH(QString, keys);
    QFETCH(int, keyLost);
    // Checks that entryRequired defaults to true before each row overrides it.
    QVERIFY(m_price->property("entryRequired").toBool());
    m_price->setProperty("entryRequired", required);
    QSignalSpy spy(m_price, &AmountEdit::entryDone);
    m_price->box()->setFocus();
    typeText(m_price->box(), keys);
    QTest::keyClick(m_price->box(), Qt::Key_Return);
    QCOMPARE(spy.count(), keyLost);
}

void tst_amountedit::hostChangesTypedKeys()
{
    // A host may turn one key into another, or drop it.
    connect(m_price, &AmountEdit::KeyPress, this, [](int &keyAscii) {
        if (keyAscii == u'5')
            keyAscii = u'7';
        else if (keyAscii == u'9')
            keyAscii = 0;
    });
    m_price->box()->setFocus();
    typeText(m_price->box(), QStringLiteral("159"));
    QCOMPARE(m_price->text(), QStringLiteral("17"));
}

void tst_amountedit::priceAndWords_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");
    QTest::newRow("zero") << 0.0 << QStringLiteral(",") << QString() << QStringLiteral("صفر");
    QTest::newRow("amount") << 1234567.0 << QStringLiteral(",") << QStringLiteral("1,234,567")
                            << QStringLiteral("یک میلیون و دویست و سی و چهار هزار و پانصد و شصت و هفت");
    QTest::newRow("other separator") << 1405.0 << QStringLiteral("/") << QStringLiteral("1/405")
                                     << QStringLiteral("یک هزار و چهارصد و پنج");
    QTest::newRow("negative reads its absolute value")
        << -25000.0 << QStringLiteral(",") << QStringLiteral("-25,000") << QStringLiteral("بیست و پنج هزار");
}

void tst_amountedit::priceAndWords()
{
    QFETCH(double, price);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(QString, words);
    // Grouped as shown outside the box; while the clerk edits it the box holds plain digits.
    m_next->setFocus();
    // Text is set to "999" first, so the price set afterwards must replace existing content. Focus
    // stays on m_next, so the grouped form is the one compared.
    m_price->setProperty("Text", QStringLiteral("999"));
    m_price->setProperty("separator", separator);
    // The separator is set before the price, and the expected text uses it, as in "1/405". A
    // negative price keeps its sign in the text, but words reads only the absolute value.
    m_price->setProperty("price", price);
    QCOMPARE(m_price->property("Text").toString(), text);
    QCOMPARE(m_price->property("price").toDouble(), price);
    QCOMPARE(m_price->property("words").toString(), words);
}

void tst_amountedit::escRunsExitOrCancel_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("editing runs Cancel") << true << QStringLiteral("cmdCancel");
    QTest::newRow("browsing runs Exit") << false << QStringLiteral("cmdExit");
    QTest::newRow("neither enabled") << false << QString();
}

void tst_amountedit::escRunsExitOrCancel()
{
    QFETCH(bool, editing);
    QFETCH(QString, pressed);
    // Both buttons are children of the window, so cleanup deletes them. Each click records the
    // button's object name, which is what the row's pressed column is compared against.
    auto *cancel = new QPushButton(QStringLiteral("انصراف"), m_window.get());
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *exit = new QPushButton(QStringLiteral("خروج"), m_window.get());
    exit->setObjectName(QStringLiteral("cmdExit"));
    cancel->setEnabled(editing);
    // In the row "neither enabled", pressed is empty and both buttons end up disabled. Escape must
    // then click nothing, and clicked stays empty.
    exit->setEnabled(!editing && !pressed.isEmpty());
    cancel->show();
    exit->show();
    QString clicked;
    for (QPushButton *b : {cancel, exit})
        connect(b, &QPushButton::clicked, this, [&clicked, b] { clicked = b->objectName(); });
    m_price->box()->setFocus();
    QTest::keyClick(m_price->box(), Qt::Key_Escape);
    QCOMPARE(clicked, pressed);
}

void tst_amountedit::meliRoundTrip_data()
{
    QTest::addColumn<QString>("written");
    // The three boxes hold 3, 6 and 1 digits, in that order.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("read");
    QTest::newRow("full number") << QStringLiteral("005-012345-6")
                                 << QStringList{QStringLiteral("005"), QStringLiteral("012345"),
                                                QStringLiteral("6")}
                                 << QStringLiteral("005-012345-6");
    QTest::newRow("short parts are padded")
        << QStringLiteral("5  -12345 -0")
        << QStringList{QStringLiteral("005"), QStringLiteral("012345"), QStringLiteral("0")}
        << QStringLiteral("005-012345-0");
    QTest::newRow("zeros read as empty")
        << QStringLiteral("000-000000-0") << QStringList{QString(), QString(), QString()} << QString();
    QTest::newRow("cleared") << QString() << QStringList{QString(), QString(), QString()} << QString();
    QTest::newRow("design default") << QStringLiteral("   -      - ")
                                    << QStringList{QString(), QString(), QString()} << QString();
}

void tst_amountedit::meliRoundTrip()
{
    QFETCH(QString, written);
    QFETCH(QStringList, boxes);
    QFETCH(QString, read);
    // Filling the boxes with a non-empty number first proves that the later rows actually clear
    // them rather than leaving them untouched.
    m_meli->setProperty("Text", QStringLiteral("111-111111-1"));
    m_meli->setProperty("Text", written);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_meli->box(i)->text(), boxes.at(i));
    QCOMPARE(m_meli->property("Text").toString(), read);
}

void tst_amountedit::meliTyping()
{
    QSignalSpy keyLost(m_meli, &NationalIdEdit::entryDone);
    m_meli->box(0)->setFocus();
    // Full boxes hand the keyboard on; letters are dropped; Persian digits count.
    typeText(m_meli->box(0), QStringLiteral("00x5"));
    QCOMPARE(QApplication::focusWidget(), m_meli->box(1));
    typeText(QApplication::focusWidget(), QStringLiteral("۰۱۲۳۴۵"));
    QCOMPARE(QApplication::focusWidget(), m_meli->box(2));
    typeText(QApplication::focusWidget(), QStringLiteral("6"));
    QCOMPARE(m_meli->property("Text").toString(), QStringLiteral("005-012345-6"));
    // Return in the last box raises entryDone once. Return in box 0 only moves focus on.
    QTest::keyClick(m_meli->box(2), Qt::Key_Return);
    QCOMPARE(keyLost.count(), 1);
    // Enter walks the boxes; arrows walk them at the edges.
    m_meli->box(0)->setFocus();
    QTest::keyClick(m_meli->box(0), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_meli->box(1));
    // Left at position 0 of box 1 moves to box 0. Right at position 3, the end of "005" in box 0,
    // moves to box 1.
    m_meli->box(1)->setCursorPosition(0);
    QTest::keyClick(m_meli->box(1), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), m_meli->box(0));
    m_meli->box(0)->setCursorPosition(3);
    QTest::keyClick(m_meli->box(0), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), m_meli->box(1));
}

// QTEST_MAIN builds the application object and runs this class's slots. The .moc include below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_amountedit)
#include "tst_amountedit.moc"
