/*
 * A print dialog that lets the user choose a printer or PDF output, a number of copies and a
 * title. On confirmation it writes the choice into one shared QPrinter, which keeps those settings
 * for the next use. The PDF entry always sits last in the combo box, and every branch tests for
 * that last index to mean PDF. askPrinter shows the dialog and passes the edited title back only
 * when printing was chosen.
 */
#include "PrinterDialog.h"

#include "ErrorReporter.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "Session.h"
#include "Skins.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Captions written for a left-to-right window (":تعداد") keep their look in a
// right-to-left one when laid out as a left-to-right island.
QString asDrawn(const QString &caption)
{
    // The caption is wrapped in a Unicode directional isolate pair.
    return QChar(0x2066) + caption + QChar(0x2069);
}

} // namespace

QPrinter &currentPrinter()
{
    // Created once and reused by every print, so the last printer, format and page setup carry
    // over.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

QString PrinterDialog::pdfEntry()
{
    return QStringLiteral("ذخيره به صورت PDF");
}

// Leading blanks and one sign are allowed, and reading stops at the first non-digit, so "12abc"
// gives 12. Reading also stops once the value passes MaxCopies, so no number overflows. Missing
// digits, a minus sign or zero give 1. If MaxCopies were 99, "12345" would stop at 123 and give
// 99.
int PrinterDialog::copiesFromText(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    bool digits = false;
    // Persian and Arabic-Indic digits count as digits: a clerk types with either layout.
    for (; i < t.size() && t.at(i).isDigit() && value <= MaxCopies; ++i) {
        value = value * 10 + t.at(i).digitValue();
        digits = true;
    }
    if (!digits || negative || value <= 0)
        return 1;
    return int(qMin<qint64>(value, MaxCopies));
}

PrinterDialog::PrinterDialog(const QString &title, QWidget *parent) : QDialog(parent), m_title(title)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("چاپ"));
    setLayoutDirection(Qt::RightToLeft);

    m_combo = new QComboBox;
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setMinimumWidth(280);
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    m_combo->addItems(printers);
    m_combo->addItem(pdfEntry());
    // The program's printer when it is a real one, else the system's default, else PDF.
    const QPrinter &current = currentPrinter();
    // The saved name counts only for native output. A name no longer listed falls back to the
    // system default. When even that is not listed, for example with no printers at all, the last
    // entry, PDF, is selected.
    QString chosen = current.outputFormat() == QPrinter::NativeFormat ? current.printerName() : QString();
    if (!printers.contains(chosen))
        chosen = QPrinterInfo::defaultPrinterName();
    const int at = printers.indexOf(chosen);
    m_combo->setCurrentIndex(at >= 0 ? at : m_combo->count() - 1);

    auto *printerFrame = new QGroupBox(QStringLiteral("انتخاب چاپگر"));
    printerFrame->setObjectName(QStringLiteral("Frame1"));
    auto *printerLayout = new QHBoxLayout(printerFrame);
    printerLayout->addWidget(m_combo);

    m_copies = new QLineEdit(QStringLiteral("1"));
    m_copies->setObjectName(QStringLiteral("TxT_0"));
    // Limits typed copies to four characters; copiesFromText caps the value itself.
    m_copies->setMaxLength(4);
    m_copies->setFixedWidth(60);
    m_copies->setAlignment(Qt::AlignCenter);
    m_titleBox = new QLineEdit(title);
    m_titleBox->setObjectName(QStringLiteral("TxT_1"));
    m_titleBox->setMinimumWidth(280);
    installFocusHighlight(m_copies, false);
    installFocusHighlight(m_titleBox, false);
    auto *countFrame = new QGroupBox(asDrawn(QStringLiteral(":تعداد")));
    countFrame->setObjectName(QStringLiteral("Frame2"));
    auto *countLayout = new QGridLayout(countFrame);
    countLayout->addWidget(new QLabel(QStringLiteral("نسخه")), 0, 0);
    countLayout->addWidget(m_copies, 0, 1, Qt::AlignLeading);
    countLayout->addWidget(new QLabel(QStringLiteral("عنوان")), 1, 0);
    countLayout->addWidget(m_titleBox, 1, 1);
    countLayout->setColumnStretch(1, 1);

    m_cmdPrint = dialogButton("cmdPrint", QStringLiteral("چاپ"));
    auto *cmdSetup = dialogButton("cmdSetup", QStringLiteral("تنظيمات چاپ"));
    m_cmdExit = dialogButton("cmdExit", QStringLiteral("خروج"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdPrint);
    buttons->addWidget(cmdSetup);
    buttons->addStretch();
    buttons->addWidget(m_cmdExit);

    auto *main = new QVBoxLayout(this);
    main->addWidget(printerFrame);
    main->addWidget(countFrame);
    main->addLayout(buttons);
    // The window keeps the size its layout asks for and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cmdPrint, &QPushButton::clicked, this, &PrinterDialog::confirmPrint);
    connect(cmdSetup, &QPushButton::clicked, this, &PrinterDialog::openPrinterSetup);
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_copies, &QLineEdit::editingFinished, this, &PrinterDialog::normaliseCopies);
    // Enter in these three widgets is handled by eventFilter below.
    for (QWidget *w : {static_cast<QWidget *>(m_combo), static_cast<QWidget *>(m_copies),
                       static_cast<QWidget *>(m_titleBox)})
        w->installEventFilter(this);

    applySkin(this, Session::skin);
    installFormKeys(this);
    setCancelRole(this, m_cmdExit);
    m_combo->setFocus();
}

void PrinterDialog::normaliseCopies()
{
    m_copies->setText(QString::number(copiesFromText(m_copies->text())));
}

bool PrinterDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter walks Combo1, TxT_0, TxT_1, then cmdPrint.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The keypad modifier is masked off so the numeric keypad's Enter behaves like Return.
        const auto modifiers = static_cast<QKeyEvent *>(event)->modifiers() & ~Qt::KeypadModifier;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            if (watched == m_combo)
                m_copies->setFocus(Qt::TabFocusReason);
            else if (watched == m_copies)
                m_titleBox->setFocus(Qt::TabFocusReason);
            else if (watched == m_titleBox)
                m_cmdPrint->setFocus(Qt::TabFocusReason);
            else
                return QDialog::eventFilter(watched, event);
            // Leaving the copies box by Enter shows the cleaned number at once.
            if (watched == m_copies)
                normaliseCopies();
            // Consuming the key keeps it from the widget and from the dialog, so Enter moves focus
            // here and does not press the default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString PrinterDialog::askPdfFile()
{
    // Characters not allowed in file names become '_'. An empty title falls back to the program's
    // title. The file is suggested in Documents, or in the home folder when that is missing.
    QString name = m_titleBox->text().trimmed();
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name)
        if (unsafe.contains(c))
            c = QLatin1Char('_');
    if (name.isEmpty())
        name = AppTitle;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString suggested = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    // Returns an empty string when the user cancels.
    return QFileDialog::getSaveFileName(this, pdfEntry(), suggested, QStringLiteral("PDF (*.pdf)"));
}

void PrinterDialog::confirmPrint()
{
    normaliseCopies();
    QPrinter &printer = currentPrinter();
    // A cancelled PDF save returns without accepting, so the dialog stays open.
    if (m_combo->currentIndex() == m_combo->count() - 1) {
        QString file = askPdfFile();
        if (file.isEmpty())
            return; // the clerk may still choose another printer
        if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            file += QStringLiteral(".pdf");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        // The file name left by an earlier PDF print is cleared before switching back to the named
        // printer.
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(m_combo->currentText());
    }
    // The text has just been normalised, so this is a whole number of at least 1.
    printer.setCopyCount(m_copies->text().toInt());
    m_title = m_titleBox->text();
    // printChosen reads this flag; closing by Exit leaves it false.
    m_print = true;
    accept();
}

void PrinterDialog::openPrinterSetup()
{
    QPrinter &printer = currentPrinter();
    // Applies the current combo choice first, so the page settings belong to the printer that will
    // be used.
    if (m_combo->currentIndex() == m_combo->count() - 1) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(m_combo->currentText());
    }
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}

bool askPrinter(QWidget *form, QString &title)
{
    // With no title given, the form's caption is offered instead.
    if (title.isEmpty())
        title = formCaption(form);
    PrinterDialog dialog(title, form);
    showForm(&dialog, true, false);
    // The title is changed only when printing was chosen.
    if (!dialog.printChosen())
        return false;
    title = dialog.title();
    return true;
}
