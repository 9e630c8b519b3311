#pragma once
// The one place every failure ends: logged, then told to the user as one Persian sentence
// when it is one of the everyday ones, or shown in the error window otherwise.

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
    MissingComponent, // a part of the installation is missing (a driver plugin, say)
    BadDatabaseName,  // a database name that may not go into SQL text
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
inline const QString BadDatabaseName =
    QStringLiteral("نام بانك اطلاعاتي معتبر نيست؛ نام فقط از حروف لاتين، رقم و _ ساخته مي شود و با رقم "
                   "شروع نمي شود");
} // namespace Sentence

// The most recent failure (the restore window shows it).
inline QString lastFailureNumber;
inline QString lastFailureDescription;

// Never fails and passes nothing on. `number` is the engine's code (SQLite extended result
// code, PostgreSQL SQLSTATE) or the program's own number.
void reportFailure(QObject *form, const QString &number, const QString &description, const QString &procedure,
                   FailureKind kind = FailureKind::Other);

void showErrorWindow(const QString &number, const QString &description, const QString &procedure);
void logEvent(QObject *form, const QString &number, const QString &description, const QString &procedure);
void logError(QObject *form, const QString &number, const QString &description, const QString &procedure);

// The caption of a form (its window title), empty when there is none.
QString formCaption(QObject *form);
