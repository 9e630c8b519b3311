/*
 * Shows a frameless dialog that fades in while a thin bar fills, then reveals and enables the
 * login box for a user code and password. showEvent starts the fade once, and a 10 ms timer drives
 * tick until the bar is nearly full. finishFade then shows the login and emits loginReady; where
 * the window cannot be translucent, finishFade runs at once. logIn tries the master pair first,
 * then a PUser row, and accepts only when a user is loaded. The static login runs the whole dialog
 * and succeeds only when CurrentUser ends up logged in.
 */
#include "LoginSplash.h"

#include "DataAccess.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "MasterSecrets.h"
#include "Rights.h"
#include "SchemaDefinition.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// About a second from the first light to the login, whatever the timer's granularity.
constexpr qint64 FadeMs = 1000;
// The fade ends one step before the bar is full, as it always has.
constexpr int ProgressStep = 2;

// Applied to the whole dialog: white text on the painted gradient, dark text inside the light
// login frame, and a yellow progress chunk.
const char *const SplashStyle = R"(
frmSplash QLabel { color: #ffffff; }
QLabel#lblTitle { font-size: 24pt; font-weight: bold; }
QLabel#lblVersion { color: #d6e6f5; }
QFrame#Frame1 { background-color: rgba(255, 255, 255, 238); border-radius: 10px; }
QFrame#Frame1 QLabel { color: #1f2d3d; }
QLineEdit { background-color: white; color: #1b1b1b; border: 1px solid #9fb3c8; border-radius: 4px;
            padding: 3px 6px; }
QPushButton { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3ebf5);
              color: #1f2d3d; border: 1px solid #8fa7c0; border-radius: 4px; padding: 4px 18px; min-height: 20px; }
QPushButton:focus { border-color: #2f6db5; }
QPushButton:pressed { background-color: #cddcee; }
QProgressBar { background-color: rgba(255, 255, 255, 70); border: none; border-radius: 3px; }
QProgressBar::chunk { background-color: #ffd166; border-radius: 3px; }
)";

} // namespace

LoginSplash::LoginSplash(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(ProgramTitle);
    setFixedSize(540, 360);
    setStyleSheet(QString::fromUtf8(SplashStyle));

    auto *title = new QLabel(ProgramTitle, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);

    m_lblVersion = new QLabel(QStringLiteral("Version ") + programVersionText(), this);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setAlignment(Qt::AlignCenter);
    m_lblCompany = new QLabel(Session::companyName, this);
    m_lblCompany->setObjectName(QStringLiteral("lblCompany"));
    m_lblCompany->setAlignment(Qt::AlignCenter);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_code = new QLineEdit(m_frame);
    m_code->setObjectName(QStringLiteral("TxT_0"));
    // Nine digits at most, which toLongLong in logIn reads without overflow.
    m_code->setMaxLength(9);
    makeDigitsOnly(m_code);
    m_password = new QLineEdit(m_frame);
    m_password->setObjectName(QStringLiteral("TxT_1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(50);
    m_select = dialogButton("cmdSelect", QStringLiteral("تائيد"), m_frame);
    m_exit = dialogButton("cmdExit", QStringLiteral("خروج"), m_frame);

    auto *grid = new QGridLayout(m_frame);
    grid->setContentsMargins(24, 14, 24, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(fieldLabel(QStringLiteral(":كد كاربر"), m_code, m_frame), 0, 0);
    grid->addWidget(m_code, 0, 1);
    grid->addWidget(fieldLabel(QStringLiteral(":كلمه عبور"), m_password, m_frame), 1, 0);
    grid->addWidget(m_password, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_exit);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // The login keeps its place while hidden, so nothing moves when it appears.
    QSizePolicy keep = m_frame->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_frame->setSizePolicy(keep);
    // Disabled as well as hidden, so no key or click reaches the boxes before the fade ends;
    // isLoginReady tests both.
    m_frame->setEnabled(false);
    m_frame->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 26, 36, 20);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addWidget(m_lblVersion);
    layout->addWidget(m_lblCompany);
    layout->addStretch();
    layout->addWidget(m_progress);
    layout->addSpacing(10);
    layout->addWidget(m_frame);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // Steps of 10 ms on a precise timer; tick works from elapsed time, so a coarser timer only
    // makes fewer, larger steps.
    m_timer->setInterval(10);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &LoginSplash::tick);

    connect(m_select, &QPushButton::clicked, this, &LoginSplash::logIn);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    // Both boxes are filtered so that Enter moves the focus forward instead of reaching the
    // dialog's default button; see eventFilter.
    for (QLineEdit *e : {m_code, m_password}) {
        installFocusHighlight(e, false);
        e->installEventFilter(this);
    }
    installFormKeys(this);
    setCancelRole(this, m_exit);
    // Icon and place; the splash keeps its own look whatever the skin.
    applySkin(this, -1);

    // Faded in where the platform blends windows; elsewhere the login is there at once.
    m_translucent = setFormOpacity(this, 1);
}

bool LoginSplash::login()
{
    // Runs before the dialog is built, ahead of any check against the master pair.
    sealMachineSecrets();
    LoginSplash w;
    return w.exec() == QDialog::Accepted && CurrentUser::loggedIn;
}

bool LoginSplash::isLoginReady() const
{
    return m_frame->isEnabled() && m_frame->isVisible();
}

void LoginSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent comes again each time the dialog is shown; m_started keeps the fade from
    // restarting.
    if (m_started)
        return;
    m_started = true;
    if (!m_translucent) {
        // Nothing to fade: the login at once.
        finishFade();
        return;
    }
    m_fadeStart = m_clock->milliseconds();
    m_timer->start();
}

void LoginSplash::tick()
{
    const qint64 elapsed = m_clock->milliseconds() - m_fadeStart;
    // Example: 500 ms elapsed gives 50 and an opacity of 125/255; the fade ends at 980 ms, when
    // the value first reaches 98, one step short of full.
    const int value = int(qMin<qint64>(100, elapsed * 100 / FadeMs));
    if (value >= 100 - ProgressStep) {
        m_fadeMs = elapsed;
        finishFade();
        return;
    }
    m_progress->setValue(value);
    setWindowOpacity(qMin(255, qRound(value * 2.5)) / 255.0);
}

void LoginSplash::finishFade()
{
    m_timer->stop();
    m_progress->setValue(100);
    // Opacity is set to 1 only where the fade ran; elsewhere it was never lowered.
    if (m_translucent)
        setWindowOpacity(1.0);
    m_frame->setEnabled(true);
    m_frame->setVisible(true);
    m_code->setFocus(Qt::OtherFocusReason);
    // Emitted after the boxes are usable, so a listener can type into them at once.
    emit loginReady();
}

bool LoginSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Keypad Enter carries the keypad modifier, so that modifier is masked out; Enter with
        // Shift, Ctrl or Alt passes on to the dialog.
        if (enter && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            auto *box = static_cast<QLineEdit *>(watched);
            // An empty box keeps the focus. Otherwise the code box hands the focus to the password
            // box, and the password box to the OK button. The Enter is swallowed either way.
            if (!box->text().isEmpty())
                (box == m_code ? static_cast<QWidget *>(m_password) : m_select)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient and both envelope rectangles are fractions of the current size, so a resized
    // window keeps the same picture.
    const QRectF r = rect();
    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0, QColor(0x14, 0x2c, 0x4c));
    sky.setColorAt(0.55, QColor(0x27, 0x5d, 0x9c));
    sky.setColorAt(1, QColor(0x4f, 0x9f, 0xc9));
    p.fillRect(r, sky);
    // Two faint letters drifting behind the title, scaled with the window.
    p.setPen(QPen(QColor(255, 255, 255, 38), 3));
    p.setBrush(QColor(255, 255, 255, 14));
    for (const QRectF &env :
         {QRectF(r.width() * 0.04, r.height() * 0.05, r.width() * 0.19, r.height() * 0.17),
          QRectF(r.width() * 0.77, r.height() * 0.27, r.width() * 0.18, r.height() * 0.16)}) {
        p.drawRoundedRect(env, 6, 6);
        QPainterPath flap;
        flap.moveTo(env.topLeft());
        // The flap runs from the two top corners to a point at 55% of the rectangle's height,
        // below its centre.
        flap.lineTo(env.center().x(), env.top() + env.height() * 0.55);
        flap.lineTo(env.topRight());
        p.drawPath(flap);
    }
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half a pixel so the 1 px outline falls on whole pixels inside the edge.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

bool LoginSplash::userPasswordMatches(qint64 code, const QString &password) const
{
    QVariant hash;
    // ID_U must be above 0; the value filled into hash is what passwordMatches compares with the
    // typed password.
    const int id =
        queryRow(QStringLiteral("SELECT ID_U, ID_S FROM PUser WHERE Code_U = ?"), {code}, &hash).toInt();
    return id > 0 && passwordMatches(hash.toString(), password);
}

void LoginSplash::logIn()
{
    const QString code = m_code->text().trimmed();
    const QString password = m_password->text();
    // Either box empty does nothing, not even a focus change.
    if (code.isEmpty() || password.isEmpty())
        return;
    BusyPointer busy;
    // The master pair is tried before the code is parsed, so it need not be numeric.
    if (masterPairMatches(code, password)) {
        // No user row: every right, no usage row, and an identifier that owns no shortcuts.
        CurrentUser::loggedIn = true;
        CurrentUser::code = 0;
        CurrentUser::id = MasterUserId;
        Session::fullRights = true;
        warnIfMasterPairIsDefault();
        accept();
        return;
    }
    // A wrong code or password says nothing: the code box takes the focus again.
    m_code->setFocus(Qt::OtherFocusReason);
    bool numeric = false;
    const qint64 number = code.toLongLong(&numeric);
    if (!numeric || !userPasswordMatches(number, password))
        return;
    // A matching password still fails if loadUser cannot load the user; the dialog then stays
    // open.
    if (!loadUser(number))
        return;
    accept();
}
