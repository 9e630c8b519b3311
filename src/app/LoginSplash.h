#pragma once
// The first window of the program: a splash that fades in over about a second, then the
// login. Closing it without a successful login ends the program.

#include "ElapsedClock.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class LoginSplash : public QDialog
{
    Q_OBJECT
public:
    explicit LoginSplash(QWidget *parent = nullptr);

    // Shows the window modally; true when a user (or the master login) logged in.
    static bool login();

    // The fade is over and the login fields take input.
    bool isLoginReady() const;
    // How long the fade took (0 without translucency).
    qint64 fadeMilliseconds() const { return m_fadeMs; }
    // The clock the fade reads (the steady one unless set before the window is shown); it
    // must outlive the window.
    void setClock(const ElapsedClock &clock) { m_clock = &clock; }

    // The login check of "تائيد".
    void logIn();

signals:
    void loginReady();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void finishFade();
    bool userPasswordMatches(qint64 code, const QString &password) const;

    QLabel *m_lblVersion;
    QLabel *m_lblCompany;
    QProgressBar *m_progress;
    QTimer *m_timer;
    QFrame *m_frame;
    QLineEdit *m_code;
    QLineEdit *m_password;
    QPushButton *m_select;
    QPushButton *m_exit;
    const ElapsedClock *m_clock = &ElapsedClock::steady();
    qint64 m_fadeStart = 0;
    bool m_translucent = false;
    bool m_started = false;
    qint64 m_fadeMs = 0;
};
