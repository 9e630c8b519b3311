#pragma once
// The SQL console frmSQL: a statement typed or loaded from a file, run on a connection of
// the console's own, its rows in the grid or its outcome in the message list. A single
// statement that only reads runs at once (and on PostgreSQL inside a read-only transaction,
// on SQLite with writes switched off, so a misjudged one still cannot change anything);
// anything else, several statements included, is shown in a question first. Every statement
// run goes to the log with the user's code.

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QTableView;

inline const QString SqlConsoleConnectionName = QStringLiteral("frmSQL_Con");
inline const QString SqlConsoleTitle = QStringLiteral("SQL پردازشگر فرامين");
inline const QString SqlConsoleQuestion = QStringLiteral(
    "اين فرمان اجرايي است و ممكن است اطلاعات شما را حذف و يا تغيير دهد آيا مطمئن به ادامه هستيد؟");
inline const QString SqlConsoleSuccess = QStringLiteral("فرمان با موفقيت اجرا شد");

class SqlConsole : public QDialog
{
    Q_OBJECT

public:
    explicit SqlConsole(QWidget *parent = nullptr);
    ~SqlConsole() override;

    // Whether its own connection opened (reported when not).
    bool isConnected() const { return m_connected; }
    // Runs what txtSQL holds, as cmdSave does.
    void runStatement();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool runReading(const QString &statement);
    bool runChanging(const QStringList &statements);
    void showFailure();
    void loadFile();

    QPlainTextEdit *m_text;
    QTableView *m_grid;
    QListWidget *m_messages;
    QStackedLayout *m_results;
    bool m_connected = false;
};

// Opens the console modally after the right frmSQL, with the keyboard in English meanwhile.
void openSqlConsole(QWidget *parent);
