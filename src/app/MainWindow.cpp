/*
 * Builds the main window: two shortcut bars above and below a stretching background picture, menus
 * whose items open other windows by command name, and a status bar with date, user, input language
 * and clock panels. The skin index and the background path live in the per-user settings; the
 * constructor reads them, and the skin and background commands write them back only after a valid
 * choice. The constructor registers a status bar writer that the destructor removes. Closing asks
 * for confirmation unless the session has full rights.
 */
#include "MainWindow.h"

#include "AdminForms.h"
#include "CommandOpener.h"
#include "DateTexts.h"
#include "DayWatcher.h"
#include "FormFramework.h"
#include "InputLanguage.h"
#include "Notice.h"
#include "PersianText.h"
#include "Rights.h"
#include "Session.h"
#include "ShortcutBar.h"
#include "Skins.h"
#include "UiHooks.h"
#include "UserSettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Per-user setting keys: PicBackKey holds a picture path with native separators, SkinKey holds the
// 0-based skin index.
const QString PicBackKey = QStringLiteral("PicBack");
const QString SkinKey = QStringLiteral("sknForm");

// Gives the same object name to the menu and to the action that shows it in the bar.
QMenu *titleMenu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *m = bar->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

QMenu *subMenu(QMenu *parent, const char *name, const QString &caption)
{
    QMenu *m = parent->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

// With the default empty key sequence the item gets no shortcut.
QAction *item(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key = {})
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    return a;
}

void separator(QMenu *menu, const char *name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIMainForm"));
    resize(1000, 680);
    // The window opens maximized; the resize above only sets the size it returns to when it leaves
    // that state.
    setWindowState(Qt::WindowMaximized);
    setKeyboardLayout(1);
    loadCatalogue();

    auto *central = new QWidget(this);
    m_shortcuts = new ShortcutBar(central);
    m_picture = new QWidget(central);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_image = new QLabel(m_picture);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setScaledContents(true);
    // Ignored size policies let the label follow the picture area's size instead of forcing the
    // window to the image's size; scaled contents then stretch the pixmap to fill it.
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *pictureLayout = new QVBoxLayout(m_picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(m_image);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Shortcut bar 0 sits above the picture and bar 1 below it; stretch 1 gives the picture all
    // spare height.
    layout->addWidget(m_shortcuts->bar(0));
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_shortcuts->bar(1));
    setCentralWidget(central);

    buildMenus();
    buildStatusBar();

    refreshCaption();
    m_shortcuts->loadShortcuts();
    applySkin(this, Session::skin);
    // An empty or unreadable stored path leaves the picture label hidden.
    loadBackground(userSettings()->value(PicBackKey).toString());
}

MainWindow::~MainWindow()
{
    // The writer registered in buildStatusBar captures this window, so it is cleared before the
    // window's panels are destroyed.
    setStatusBarWriter(nullptr);
}

void MainWindow::refreshCaption()
{
    // Until an organisation is named the caption has no dangling " - ".
    setWindowTitle(Session::companyName.isEmpty()
                       ? ProgramTitle
                       : ProgramTitle + QStringLiteral(" - ") + Session::companyName);
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    // The command name is copied into a QString held by value in the slot, so it outlives this
    // call; triggering the action passes it to openCommand.
    auto open = [this](QAction *a, const char *command) {
        const QString name = QLatin1String(command);
        connect(a, &QAction::triggered, this, [name] { openCommand(name); });
    };

    QMenu *tarif = titleMenu(bar, "MNU_Titr_0", QStringLiteral("تعاريف"));
    open(item(tarif, "MNU_K_Tarif_0", QStringLiteral("تعريف فرستنده و گيرنده")), "zn_D_Sazman");
    open(item(tarif, "MNU_K_Tarif_1", QStringLiteral("تعريف قالب هاي  نامه")), "zn_D_Word");
    open(item(tarif, "MNU_K_Tarif_2", QStringLiteral("تعريف شرحهاي آماده")), "frm_D_Sharh");
    separator(tarif, "MNU_K_Tarif_3");
    open(item(tarif, "MNU_K_Tarif_4", QStringLiteral("تنظيمات برنامه")), "frm_D_Setting");

    QMenu *velor = titleMenu(bar, "MNU_Titr_1", QStringLiteral("Velor"));
    QMenu *varede = subMenu(velor, "Mnu_Velor_0", QStringLiteral("نامه هاي وارده"));
    open(item(varede, "Mnu_Varede_0", QStringLiteral("تعريف نامه وارده جديد"), QKeySequence(Qt::Key_F5)),
         "frm_D_Varede");
    open(item(varede, "Mnu_Varede_1", QStringLiteral("حذف و اصلاح نامه هاي وارده"),
              QKeySequence(Qt::CTRL | Qt::Key_F5)),
         "zn_D_Varede");
    QMenu *sadere = subMenu(velor, "Mnu_Velor_1", QStringLiteral("نامه هاي صادره"));
    open(item(sadere, "Mnu_Sadere_0", QStringLiteral("تعريف نامه صادره جديد"), QKeySequence(Qt::Key_F6)),
         "frm_D_Sadere");
    open(item(sadere, "Mnu_Sadere_1", QStringLiteral("حذف و اصلاح نامه هاي صادره"),
              QKeySequence(Qt::CTRL | Qt::Key_F6)),
         "zn_D_Sadere");

    QMenu *report = titleMenu(bar, "MNU_Titr_2", QStringLiteral("گزارشات"));
    open(item(report, "Mnu_Report_0", QStringLiteral("گزارشات نامه هاي وارده")), "frm_D_G_Varede");
    open(item(report, "Mnu_Report_1", QStringLiteral("گزارشات نامه هاي صادره")), "frm_D_G_Sadere");

    QMenu *modir = titleMenu(bar, "MNU_Titr_7", QStringLiteral("مديريت برنامه"));
    open(item(modir, "MNU_Modir_0", QStringLiteral("پشتيبانگيري از اطلاعات")), "MD_Back_Data");
    open(item(modir, "MNU_Modir_1", QStringLiteral("بازيابي اطلاعات")), "MD_Restore_Data");
    separator(modir, "MNU_Modir_2");
    open(item(modir, "MNU_Modir_3", QStringLiteral("SQL پردازشگر فرامين")), "frmSQL");
    separator(modir, "MNU_Modir_4");
    open(item(modir, "MNU_Modir_5", QStringLiteral("تعريف كاربران")), "frmTUser");
    // Workstations are defined on the server machine only.
    QAction *subsystems = item(modir, "MNU_Modir_10", QStringLiteral("زير سيستمها"));
    // The action stays in the menu but is hidden unless this machine is the server.
    subsystems->setVisible(Session::isServer);
    connect(subsystems, &QAction::triggered, this, [this] { openWorkstationsForm(this); });

    QMenu *exit = titleMenu(bar, "MNU_Titr_9", QStringLiteral("خروج"));
    // F12 closes the windows above; here it has nothing to close.
    item(exit, "MNU_Exit_0", QStringLiteral("بستن"), QKeySequence(Qt::Key_F12));
    // QWidget::close goes through closeEvent, so this item gets the same confirmation as closing
    // the window.
    connect(item(exit, "MNU_Exit_1", QStringLiteral("خروج از برنامه"), QKeySequence(Qt::CTRL | Qt::Key_F12)),
            &QAction::triggered, this, &QWidget::close);
    separator(exit, "MNU_Exit_2");
    connect(item(exit, "MNU_Exit_3", QStringLiteral("پوسته")), &QAction::triggered, this,
            &MainWindow::chooseSkin);
    connect(item(exit, "MNU_Exit_4", QStringLiteral("تصوير زمينه")), &QAction::triggered, this,
            &MainWindow::chooseBackground);
    connect(item(exit, "MNU_Exit_5", QStringLiteral("حذف تصوير زمينه")), &QAction::triggered, this,
            &MainWindow::removeBackground);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // Panels with stretch 0 keep their text width; the long date panel (stretch 1) takes the
    // remaining room. Permanent widgets added later sit at the bar's end and are not covered by
    // temporary messages.
    auto panel = [bar](const char *name, int stretch) {
        auto *l = new QLabel(bar);
        l->setObjectName(QLatin1String(name));
        bar->addWidget(l, stretch);
        return l;
    };
    m_panelDate = panel("Panel1", 0);
    m_panelUser = panel("Panel3", 0);
    m_panelLongDate = panel("Panel4", 1);
    // The program's own input language, which Alt+Shift switches.
    auto *language = new QLabel(bar);
    language->setObjectName(QStringLiteral("PanelLanguage"));
    bar->addPermanentWidget(language);
    auto showLanguage = [language](int layout) {
        language->setText(layout == 2 ? QStringLiteral("لاتين") : QStringLiteral("فارسي"));
    };
    // The language label is the connection's context, so the connection ends when the label is
    // destroyed; layout 2 shows the Latin caption, any other value the Persian one.
    connect(&InputLanguage::instance(), &InputLanguage::layoutChanged, language, showLanguage);
    // The signal fires only on a change, so the current layout is shown once here.
    showLanguage(InputLanguage::instance().layout());
    m_panelClock = new QLabel(bar);
    m_panelClock->setObjectName(QStringLiteral("PanelClock"));
    bar->addPermanentWidget(m_panelClock);

    // Fills the date panels from the session now; later updates arrive through the writer
    // registered below.
    writeDate(Session::today, Session::todayText);
    m_panelUser->setText(QStringLiteral(" كاربر: ") + CurrentUser::name);
    setStatusBarWriter([this](const QString &date, const QString &text) { writeDate(date, text); });
    // A program left open overnight shows the new day from midnight on.
    new DayWatcher(this);

    m_clock = new QTimer(this);
    // The clock text is HH:mm:ss; tick runs once at once so the panel is not blank during the
    // first second, then every 1000 ms.
    auto tick = [this] { m_panelClock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); };
    connect(m_clock, &QTimer::timeout, this, tick);
    tick();
    m_clock->start(1000);
}

void MainWindow::writeDate(const QString &date, const QString &dateText)
{
    m_panelDate->setText(date);
    m_panelLongDate->setText(dateText);
}

bool MainWindow::loadBackground(const QString &path)
{
    // An empty path gives a null pixmap without trying to load anything; stored paths use native
    // separators, so they are converted before loading. A file that cannot be read also gives a
    // null pixmap.
    const QPixmap picture = path.isEmpty() ? QPixmap() : QPixmap(QDir::fromNativeSeparators(path));
    m_image->setPixmap(picture);
    // Returns whether a picture was loaded; on failure the label is cleared and hidden.
    m_image->setVisible(!picture.isNull());
    return !picture.isNull();
}

QString MainWindow::askText(const QString &prompt, const QString &proposal)
{
    QInputDialog box(this);
    box.setWindowTitle(ProgramTitle);
    box.setLabelText(prompt);
    box.setTextValue(proposal);
    box.setOkButtonText(QStringLiteral("تائيد"));
    box.setCancelButtonText(QStringLiteral("انصراف"));
    // Cancelling returns a null QString, which skinFromAnswer turns into -1, so the skin stays as
    // it is.
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

int MainWindow::skinFromAnswer(const QString &answer)
{
    bool ok = false;
    // Digits typed on a Persian layout count as well.
    const int number = latinDigits(answer.trimmed()).toInt(&ok);
    // The answer is 1-based and the result 0-based: " 7 " trims to "7" and gives 6; "0", "13", an
    // empty text or letters give -1.
    return ok && number >= 1 && number <= 12 ? number - 1 : -1;
}

void MainWindow::chooseSkin()
{
    // The box proposes the current skin in 1-based form, for example index 4 shows as 5.
    applySkinAnswer(askText(QStringLiteral("شماره پوسته را بين 1 و 12 انتخاب نمائيد"),
                            QString::number(Session::skin + 1)));
}

void MainWindow::applySkinAnswer(const QString &answer)
{
    const int index = skinFromAnswer(answer);
    if (index < 0)
        return;
    // The session value, the stored setting and the applied skin all take the same 0-based index;
    // an invalid answer returned above changes none of them.
    Session::skin = quint8(index);
    userSettings()->setValue(SkinKey, index);
    applySkin(this, index);
}

void MainWindow::chooseBackground()
{
    // The stored path is split into file name and folder so the file dialog starts at the current
    // picture.
    const QFileInfo current(QDir::fromNativeSeparators(userSettings()->value(PicBackKey).toString()));
    const QString chosen =
        chooseFileToOpen(this, current.fileName(), QStringLiteral("تصويرها (*.jpg *.jpeg *.png *.bmp *.gif)"),
                         QStringLiteral("تصوير زمينه"), current.absolutePath());
    if (chosen.isEmpty())
        return;
    // The new path is stored only when the picture loads; when it does not, the old path stays
    // stored while the label is already cleared and hidden.
    if (loadBackground(chosen))
        userSettings()->setValue(PicBackKey, QDir::toNativeSeparators(chosen));
}

void MainWindow::removeBackground()
{
    loadBackground(QString());
    // Stores an empty path, so the next start loads no picture.
    userSettings()->setValue(PicBackKey, QString());
}

// With full rights the window closes at once, with no question, no notice and no usage row.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // Maintenance work ends without a question and leaves no trace of a user.
    if (Session::fullRights) {
        setKeyboardLayout(2);
        event->accept();
        return;
    }
    // Any answer but 6 ignores the event and keeps the window open.
    if (messageBox(QStringLiteral("آيا مايل به خروج از برنامه هستيد؟"), 2, windowTitle()) != 6) {
        event->ignore();
        return;
    }
    // After a confirmed close: keyboard layout 2, a notice carrying the user's name, then a usage
    // row, before the event is accepted.
    setKeyboardLayout(2);
    sendNotice(4, CurrentUser::name);
    logUsage(2);
    event->accept();
}
