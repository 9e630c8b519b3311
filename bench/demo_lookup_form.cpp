// A small form with a lookup field, an amount with its words and a national code, and the
// lookup picker opened over it, for looking at them as a user would. Not part of the product.
//   demo_lookup_form [search text] [seconds before quitting]
#include "AmountEdit.h"
#include "DataAccess.h"
#include "FormFramework.h"
#include "Framework.h"
#include "LookupPickerDialog.h"
#include "ModalSeam.h"
#include "NationalIdEdit.h"
#include "Session.h"
#include "TableLookupField.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    // The application object comes first: every widget below, and the timers, need it to exist.
    QApplication app(argc, argv);
    // As the program starts: right to left, its Persian font, its message windows.
    applyProgramLook();
    installFrameworkHooks();
    initTestEnvironment();
    // The first argument is typed into the picker once it opens; without one the picker opens with
    // nothing typed.
    const QString search = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    // atoi gives 0 for text that is not a number, so the quit timer then fires on the first pass
    // of the event loop; the default is six seconds.
    const int seconds = argc > 2 ? atoi(argv[2]) : 6;
    QString why;
    // Without the database nothing is shown: the reason goes to standard error and the exit code
    // is 1.
    if (!openTestDatabase(QStringLiteral("sqlite"), &why)) {
        fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const QStringList titles = {QStringLiteral("نامه اداري"),    QStringLiteral("قرارداد پيمانكاري"),
                                QStringLiteral("كارگزيني"),      QStringLiteral("امور مالي"),
                                QStringLiteral("پرونده حقوقي"),  QStringLiteral("تداركات"),
                                QStringLiteral("گزارش ماهانه"),  QStringLiteral("آموزش كاركنان"),
                                QStringLiteral("بودجه سالانه"),  QStringLiteral("خريد كالا"),
                                QStringLiteral("دعوتنامه"),      QStringLiteral("ژنراتور برق"),
                                QStringLiteral("شهرداري"),       QStringLiteral("فناوري اطلاعات"),
                                QStringLiteral("ورزش و تندرستي")};
    // Titles get IDs 1 to 15 in list order, so the ID 7 chosen below is the seventh title of the
    // list.
    for (int i = 0; i < titles.size(); ++i)
        execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                    {i + 1, titles.at(i)});

    QDialog form;
    form.setObjectName(QStringLiteral("frm_Demo"));
    form.setWindowTitle(QStringLiteral("نمونه فيلدها"));
    // The field reads its rows from Ds_Mozo, keyed by ID_D_Mozo and titled by Name_D_Mozo, and
    // starts on the row whose key is 7.
    auto *subject = new TableLookupField(&form);
    subject->setObjectName(QStringLiteral("Z_Select_0"));
    subject->setCaption(QStringLiteral(":موضوع"));
    subject->setTableName(QStringLiteral("Ds_Mozo"));
    subject->setKeyColumn(QStringLiteral("ID_D_Mozo"));
    subject->setTitleColumn(QStringLiteral("Name_D_Mozo"));
    subject->setId(QStringLiteral("7"));
    auto *amount = new AmountEdit(&form);
    amount->setObjectName(QStringLiteral("Z_Price_0"));
    amount->setEnabled(true);
    amount->setPrice(1250000);
    auto *words = new QLabel(amount->words(), &form);
    words->setWordWrap(true);
    // The words label starts from the amount's words and is rewritten on every Change of the
    // amount.
    QObject::connect(amount, &AmountEdit::Change, words,
                     [amount, words] { words->setText(amount->words()); });
    auto *nationalCode = new NationalIdEdit(&form);
    nationalCode->setObjectName(QStringLiteral("Z_Meli_0"));
    nationalCode->setText(QStringLiteral("005-012345-6"));
    auto *fields = new QFormLayout;
    fields->addRow(subject);
    fields->addRow(labelText(QStringLiteral(":مبلغ")), amount);
    fields->addRow(labelText(QStringLiteral(":به حروف")), words);
    fields->addRow(labelText(QStringLiteral(":كد ملي")), nationalCode);
    auto *exit = new QPushButton(QStringLiteral("خروج"), &form);
    exit->setObjectName(QStringLiteral("cmdExit"));
    QObject::connect(exit, &QPushButton::clicked, &form, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(&form);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    form.resize(460, 260);
    form.move(520, 60);

    // The callback gets the picker. It puts the picker at the left, clear of the form at x 520,
    // and sends each character of the search text to its grid as a key press carrying that
    // character as text, as a user typing would. An empty search sends no keys.
    ModalSeam::pushNext<LookupPickerDialog>([&](LookupPickerDialog *picker) {
        picker->move(40, 60);
        for (const QChar c : search) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(picker->grid(), &press);
        }
    });
    // The field opens its list 400 ms after the loop starts, when the form is already up; the
    // timer belongs to the field.
    QTimer::singleShot(400, subject, [subject] { subject->openList(); });
    QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
    form.show();
    const int result = app.exec();
    // The test database is dropped only after the event loop has returned.
    dropTestDatabase();
    return result;
}
