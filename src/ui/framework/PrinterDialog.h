#pragma once
// The printer dialog: which printer, how many copies, under which title (askPrinter in
// FormFramework.h opens it). The list always ends with printing to a PDF file, so a clerk
// on a machine without a printer can still print.

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;

class PrinterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrinterDialog(const QString &title, QWidget *parent = nullptr);

    bool printChosen() const { return m_print; }
    QString title() const { return m_title; }

    // The list entry that prints to a PDF file.
    static QString pdfEntry();
    // The copies box's number: its leading numeric value; 0, a negative number or no digits
    // give 1, and more than MaxCopies gives MaxCopies.
    static int copiesFromText(const QString &text);
    static constexpr int MaxCopies = 999;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirmPrint();
    void openPrinterSetup();
    void normaliseCopies();
    QString askPdfFile();

    QComboBox *m_combo;
    QLineEdit *m_copies;
    QLineEdit *m_titleBox;
    QPushButton *m_cmdPrint;
    QPushButton *m_cmdExit;
    QString m_title;
    bool m_print = false;
};

// The program's current printer: the one the printer dialog chose last, with its copies.
QPrinter &currentPrinter();
