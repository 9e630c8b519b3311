/*
 * Wires the backup and restore commands to BackupJob and shows their progress in Persian,
 * right-to-left windows. A backup checks the user's right, asks for a file, then runs a stack-held
 * BackupJob under a modal progress dialog whose Cancel or Escape becomes a job cancel, and ends
 * with one message for success, cancellation or failure. A restore checks the right, refuses a
 * file that backupRefusal rejects, asks for confirmation, hides the main form and opens a
 * self-deleting RestoreWindow. That window owns its job, logs each outcome into its list, and on
 * any close restarts the program as the current user and quits; a close during a running job
 * cancels first and only completes from restoreFinished.
 */
#include "BackupWindows.h"

#include "BackupFile.h"
#include "BackupJob.h"
#include "ErrorReporter.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "InputLanguage.h"
#include "Paths.h"
#include "RestartTicket.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "SqlContext.h"
#include "UiHooks.h"

#include <QApplication>
#include <QCalendar>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString BackupFilter = QStringLiteral("BackUp File (*.BAK *.Back)");

// The save or open dialog of backups, with the keyboard in English while it is open.
QString askBackupFile(QWidget *parent, bool save, const QString &title, const QString &proposed)
{
    QFileDialog dialog(parent, title, QDir::homePath(), BackupFilter);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // ExistingFile lets the open dialog accept only a file that exists; a save accepts a new name
    // and gets BAK appended when the user types no suffix.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        dialog.setDefaultSuffix(QStringLiteral("BAK"));
        dialog.selectFile(proposed);
    }
    // The layout in use is saved and put back after exec, however the dialog was closed, so layout
    // 2 only lasts while the dialog is open.
    const int layout = InputLanguage::instance().layout();
    setKeyboardLayout(2);
    // An accepted dialog with no selection counts as a cancel; every caller treats the empty
    // result as nothing chosen.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    setKeyboardLayout(layout);
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

// Latin text (a path, a server name) kept left to right inside the right-to-left list.
QString latin(const QString &text)
{
    // U+2066 and U+2069 isolate the text, so the list's right-to-left order does not reorder its
    // slashes, dots and Latin letters.
    return QChar(0x2066) + text + QChar(0x2069);
}

// Now as the Solar Hijri date and the time, in Persian digits.
QString solarNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The local date is converted to the Solar Hijri calendar; the time stays the local clock
    // time.
    const QCalendar::YearMonthDay d = QCalendar(QCalendar::System::Jalali).partsFromDate(now.date());
    QString text = QStringLiteral("%1/%2/%3  %4")
                       .arg(d.year, 4, 10, QLatin1Char('0'))
                       .arg(d.month, 2, 10, QLatin1Char('0'))
                       .arg(d.day, 2, 10, QLatin1Char('0'))
                       .arg(now.time().toString(QStringLiteral("HH:mm:ss")));
    // Each digit d becomes U+06F0 + d, so '7' becomes U+06F7; the slashes, spaces and colons stay
    // as they are.
    for (QChar &c : text)
        if (c.isDigit())
            c = QChar(0x06F0 + c.digitValue());
    return text;
}

QString persianNumber(double value, int decimals)
{
    // The Persian locale supplies its own digits and separators; with 'f' exactly `decimals`
    // digits follow the point.
    return QLocale(QLocale::Persian, QLocale::Iran).toString(value, 'f', decimals);
}

} // namespace

ConnectionSettings currentDatabaseSettings(const QString &databaseName)
{
    // An empty name means the session's open database. Both the SQLite path and the database name
    // are filled for either engine.
    const QString name = databaseName.isEmpty() ? Session::databaseName : databaseName;
    ConnectionSettings s;
    s.engine = Session::engine;
    s.sqliteFile = sqliteFilePath(name);
    s.databaseName = name;
    s.serverName = Session::serverName;
    s.user = Session::sqlUser;
    s.password = Session::sqlPassword;
    s.mayCreate = false;
    return s;
}

// --- backup -------------------------------------------------------------------------------

BackupProgressDialog::BackupProgressDialog(BackupJob *job, const QString &file, QWidget *parent)
    : QDialog(parent), m_job(job)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(BackupText::BackupTitle);
    setModal(true);
    auto *label = new QLabel(QStringLiteral("...در حال پشتيبانگيري از اطلاعات در فايل"), this);
    auto *path = new QLabel(QDir::toNativeSeparators(file), this);
    path->setObjectName(QStringLiteral("lblFile"));
    path->setLayoutDirection(Qt::LeftToRight);
    path->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 100);
    m_bar->setMinimumWidth(420);
    m_cancel = dialogButton("cmdCancel", QStringLiteral("انصراف"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(path);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    // Cancel goes through reject, the same slot Escape triggers, so both keys ask the job to stop
    // instead of closing the window.
    connect(m_cancel, &QPushButton::clicked, this, &BackupProgressDialog::reject);
    connect(job, &BackupJob::progressChanged, m_bar, &QProgressBar::setValue);
    // The dialog closes only when the job reports its end; exec then returns Accepted for success.
    connect(job, &BackupJob::finished, this, [this](bool ok) { done(ok ? Accepted : Rejected); });
    applySkin(this, Session::skin);
}

void BackupProgressDialog::reject()
{
    // While the job runs, reject never closes the window; the disabled button keeps a second
    // cancel from being sent.
    if (m_job->isRunning()) {
        // The job ends soon after, without a file; finished() closes the window.
        m_cancel->setEnabled(false);
        m_job->cancel();
        return;
    }
    QDialog::reject();
}

void runBackupCommand(QWidget *parent)
{
    if (!userMayOpen(QStringLiteral("MD_Back_Data")))
        return;
    // The proposed name is built from the database name, the session's date and the current time.
    const QString proposed =
        withBackupExtension(proposedBackupName(Session::databaseName, Session::today, QTime::currentTime()));
    QString file = askBackupFile(parent, true, BackupText::BackupTitle, proposed);
    if (file.isEmpty())
        return;
    file = withBackupExtension(file);
    BackupJob job(currentDatabaseSettings());
    // The dialog is connected before startBackup, so even a finished() emitted at once is seen and
    // closes it.
    BackupProgressDialog progress(&job, file, parent);
    job.startBackup(file);
    progress.exec();
    // exec may have ended through reject once the job stopped running; waiting ensures the job is
    // done before its results are read and before it is destroyed.
    job.waitForFinished();
    if (job.succeeded())
        messageBox(QDir::toNativeSeparators(file) + QLatin1Char('\n') + BackupText::BackupDone, 0,
                   BackupText::BackupDoneTitle);
    else if (job.wasCancelled())
        messageBox(BackupText::Cancelled, 0, BackupText::BackupTitle);
    else
        messageBox(job.failureText() + QLatin1Char('\n') + job.failureDetail(), 2, BackupText::BackupTitle);
}

// --- restore ------------------------------------------------------------------------------

void runRestoreCommand(QWidget *parent)
{
    if (!userMayOpen(QStringLiteral("MD_Restore_Data")))
        return;
    const QString file = askBackupFile(parent, false, BackupText::RestoreTitle, QString());
    if (file.isEmpty())
        return;
    // A file of the other engine, or none of ours, is refused before the question.
    const QString refusal = backupRefusal(recogniseBackupFile(file), Session::engine);
    if (!refusal.isEmpty()) {
        messageBox(refusal + QLatin1Char('\n') + QDir::toNativeSeparators(file), 2, BackupText::RestoreTitle);
        return;
    }
    // Only the answer 6 goes on; any other answer leaves everything untouched.
    if (messageBox(BackupText::RestoreQuestion, 5, BackupText::RestoreTitle) != 6)
        return;
    // The main form may already be gone; it is hidden, not closed, and the restart in the window's
    // close action takes its place.
    if (QWidget *main = qobject_cast<QWidget *>(Session::mainForm.data()))
        main->hide();
    // A top-level window without a parent; WA_DeleteOnClose deletes it, and with it its job, once
    // a close is accepted.
    auto *window = new RestoreWindow(currentDatabaseSettings(), file);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->activateWindow();
}

RestoreWindow::RestoreWindow(const ConnectionSettings &database, const QString &file, QWidget *parent)
    : QWidget(parent, Qt::Window), m_database(database), m_file(file)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(BackupText::RestoreTitle);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setMinimumSize(520, 220);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_restore = dialogButton("cmdRestore", QStringLiteral("بازيابي"), this);
    m_cancel = dialogButton("cmdCancel", QStringLiteral("انصراف"), this);
    m_cancel->setEnabled(false);
    m_exit = dialogButton("cmdExit", QStringLiteral("خروج"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);

    // The job is the window's child, so it lives exactly as long as the window.
    m_job = new BackupJob(m_database, this);
    // The restored database replaces what the program had open: its own connection goes first.
    m_job->setConnectionsToRelease({MainConnectionName});
    connect(m_job, &BackupJob::progressChanged, m_bar, &QProgressBar::setValue);
    connect(m_job, &BackupJob::finished, this, &RestoreWindow::restoreFinished);
    connect(m_restore, &QPushButton::clicked, this, [this] {
        m_restore->setEnabled(false);
        m_cancel->setEnabled(true);
        addLine(solarNow() + QStringLiteral("  ") + BackupText::Restoring);
        // The list is drawn before the work begins.
        QTimer::singleShot(0, this, &RestoreWindow::startRestore);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        m_job->cancel();
    });
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    m_closeAction = [] {
        restartAsCurrentUser();
        QCoreApplication::quit();
    };

    // Server, database and file as the window opens; Latin names stay readable left to right.
    const QString server = m_database.engine == Engine::Psql
                               ? m_database.serverName
                               : QStringLiteral("SQLite (") + QSysInfo::machineHostName() + QLatin1Char(')');
    const QString dbName = m_database.engine == Engine::Psql
                               ? m_database.databaseName
                               : QDir::toNativeSeparators(m_database.sqliteFile);
    for (const QString &line :
         {QStringLiteral("Server Name = ") + server, QStringLiteral("DateBase Name = ") + dbName,
          QStringLiteral("Backup File = ") + QDir::toNativeSeparators(m_file)}) {
        addLine(latin(line));
        // The item just added is pinned to the absolute left, so the Latin lines do not flip to
        // the right in the right-to-left list.
        m_list->item(m_list->count() - 1)
            ->setTextAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    }
    installFormKeys(this);
    applySkin(this, Session::skin);
}

RestoreWindow::~RestoreWindow() = default;

void RestoreWindow::setSafetyBackupPath(const QString &path)
{
    m_job->setSafetyBackupPath(path);
}

void RestoreWindow::addLine(const QString &line)
{
    m_list->addItem(line);
    m_list->scrollToBottom();
}

void RestoreWindow::startRestore()
{
    // A name from the command line that cannot be a database of ours is refused here.
    const QString name = m_database.engine == Engine::Psql
                             ? m_database.databaseName
                             : QFileInfo(m_database.sqliteFile).completeBaseName();
    // For SQLite the check uses the file's complete base name, so a file named shop.db is checked
    // as shop. The job is never started here, which is why Cancel is disabled again.
    if (!isPlainIdentifier(name) || m_file.isEmpty()) {
        m_cancel->setEnabled(false);
        addLine(BackupText::RestoreFailed);
        addLine(m_file.isEmpty() ? BackupText::Missing : Sentence::BadDatabaseName);
        addLine(QString());
        return;
    }
    m_job->startRestore(m_file);
}

void RestoreWindow::restoreFinished(bool ok)
{
    m_cancel->setEnabled(false);
    if (ok) {
        addLine(BackupText::RestoreDone);
        // The ### placeholder is replaced with the restore's own seconds in Persian digits with
        // seven decimals.
        addLine(QString(BackupText::RestoreTime)
                    .replace(QStringLiteral("###"), persianNumber(m_job->restoreSeconds(), 7)));
        addLine(BackupText::SafetyBackupMade + latin(QDir::toNativeSeparators(m_job->safetyBackupFile())));
        m_restore->setEnabled(false);
    } else {
        addLine(m_job->wasCancelled() ? BackupText::Cancelled : BackupText::RestoreFailed);
        addLine(m_job->failureText());
        if (!m_job->failureDetail().isEmpty())
            addLine(QStringLiteral("Error : ") + m_job->failureDetail().section(QLatin1Char('\n'), 0, 2));
        addLine(QString());
        // Only a restore that never reached the database may be tried again.
        m_restore->setEnabled(true);
    }
    // m_closing is only set by a close attempted while the job ran; the close is repeated now that
    // the job has stopped.
    if (m_closing)
        close();
}

void RestoreWindow::closeEvent(QCloseEvent *event)
{
    // A running job keeps the window open; the cancel's finished() later sets the outcome in the
    // list and closes it.
    if (m_job->isRunning()) {
        // Closing cancels first; the window closes once the job has left everything as it was.
        m_closing = true;
        m_job->cancel();
        event->ignore();
        return;
    }
    event->accept();
    // Whether or not a restore ran, the program starts anew: what it had open may be gone.
    if (m_closeAction)
        m_closeAction();
}
