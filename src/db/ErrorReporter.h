#pragma once
// The one place every failure ends: logged, then told to the user as one Persian sentence
// when it is one of the everyday ones, or shown in the error window otherwise.

#include <QList>
#include <QPointer>
#include <QString>

class QObject;

enum class FailureKind {
    Other,            // anything not listed below: error window
    DuplicateKey,     // a code that already exists
    KeyInUse,         // a row that others still refer to (delete, or a changed key)
    MissingReference, // a code that refers to nothing (insert or update)
    DatabaseMissing,  // the database file or database is not there
    ConnectionFailed, // the server could not be reached or refused the login
    ConnectionLost,   // the connection broke while working
    SaveAgain,        // the connection broke under a save and was opened again: the save is lost
    MissingComponent, // a part of the installation is missing (a driver plugin, say)
    BadDatabaseName,  // a database name that may not go into SQL text
    ForeignDatabase,  // a database, or an empty file, that this program did not make
    DamagedDatabase,  // a file that is not a database, or a damaged or cut-off one
    ReadOnlyDatabase, // a database this user may read but not change
};

// The sentences the user sees for the everyday failures.
namespace Sentence {
inline const QString Duplicate = QStringLiteral("اين كد تكراري است");
inline const QString InUse = QStringLiteral("اين حساب مورد استفاده قرار گرفته و قابل حذف نمي باشد");
inline const QString MissingCode = QStringLiteral("كد ورودي شما در بانك اطلاعاتي موجود نمي باشد");
inline const QString DatabaseMissing =
    QStringLiteral("بانك اطلاعاتي پيدا نشد، لطفا بانك اطلاعاتي را چك نمائيد");
inline const QString Reinstall =
    QStringLiteral("نصب برنامه كامل انجام نشده است لطفا برنامه را مجدد نصب نمائيد");
inline const QString NoConnection = QStringLiteral(
    "ارتباط با سرور بانك اطلاعاتي برقرار نشد؛ نام سرور، نام كاربر و كلمه عبور را بررسي نمائيد");
inline const QString ConnectionLost =
    QStringLiteral("ارتباط با سرور بانك اطلاعاتي قطع شد؛ لطفا شبكه و سرور را بررسي نمائيد");
inline const QString SaveAgain = QStringLiteral(
    "ارتباط با سرور بانك اطلاعاتي قطع شد و دوباره برقرار شد؛ اطلاعات ذخيره نشد، لطفا دوباره ذخيره نمائيد");
inline const QString BadDatabaseName =
    QStringLiteral("نام بانك اطلاعاتي معتبر نيست؛ نام فقط از حروف لاتين، رقم و _ ساخته مي شود و با رقم "
                   "شروع نمي شود");
inline const QString ForeignDatabase =
    QStringLiteral("اين بانك اطلاعاتي متعلق به اين برنامه نيست يا خالي است؛ برنامه آن را تغيير نداد:");
inline const QString DamagedDatabase = QStringLiteral(
    "فايل بانك اطلاعاتي آسيب ديده است يا اصلا بانك اطلاعاتي نيست؛ آن را از پشتيبان بازگردانيد:");
inline const QString ReadOnlyDatabase =
    QStringLiteral("بانك اطلاعاتي فقط خواندني است؛ اين كاربر اجازه نوشتن در آن را ندارد:");
} // namespace Sentence

// The most recent failure (the restore window shows it).
inline QString lastFailureNumber;
inline QString lastFailureDescription;
inline FailureKind lastFailureKind = FailureKind::Other;

// Never fails and passes nothing on. `number` is the engine's code (SQLite extended result
// code, PostgreSQL SQLSTATE) or the program's own number. `subject` (a file or database,
// say) is shown on its own line under the sentence, so the user knows what to look at.
void reportFailure(QObject *form, const QString &number, const QString &description, const QString &procedure,
                   FailureKind kind = FailureKind::Other, const QString &subject = QString());

// Holds back, while it lives, the failures of one kind that this thread reports, so that a
// caller who can still put them right (a proposed code that another workstation took a moment
// earlier) decides what the user sees: nothing, when it was put right, or the failure as it would
// have been reported. Holds nest; the innermost of the kind takes the failure. Whatever is still
// held when it ends goes through: no failure is lost by forgetting to release it.
class FailureHold
{
public:
    explicit FailureHold(FailureKind kind);
    ~FailureHold();
    FailureHold(const FailureHold &) = delete;
    FailureHold &operator=(const FailureHold &) = delete;

    bool isEmpty() const { return m_held.isEmpty(); }
    // Reports what was held, in order, as reportFailure would have.
    void release();
    // Forgets what was held: it has been put right.
    void discard() { m_held.clear(); }

private:
    friend void reportFailure(QObject *, const QString &, const QString &, const QString &, FailureKind,
                              const QString &);
    struct Held;
    // Gives the failure to the first hold of its kind from `from` outwards; false when none.
    static bool offer(FailureHold *from, const Held &failure);
    struct Held
    {
        QPointer<QObject> form;
        QString number, description, procedure;
        FailureKind kind;
        QString subject;
    };
    FailureKind m_kind;
    QList<Held> m_held;
    FailureHold *m_outer;
};

void showErrorWindow(const QString &number, const QString &description, const QString &procedure);
void logEvent(QObject *form, const QString &number, const QString &description, const QString &procedure);
void logError(QObject *form, const QString &number, const QString &description, const QString &procedure);

// The caption of a form (its window title), empty when there is none.
QString formCaption(QObject *form);
