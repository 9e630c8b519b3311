#pragma once
// The error window: a headline with the error number, and a page of details behind ">>".

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class ErrorDialog : public QDialog
{
    Q_OBJECT
public:
    ErrorDialog(const QString &headline, const QString &details, QWidget *parent = nullptr);

    bool detailsShown() const;
    QString headline() const;

    // Shows the window modally over the active window.
    static void showError(const QString &headline, const QString &details);

private:
    void toggleDetails();

    QLabel *m_lblCap;
    QPushButton *m_cmdMore;
    QPlainTextEdit *m_txtDetails;
};
