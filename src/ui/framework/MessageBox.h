#pragma once
// The program's own message window: a picture, a sound and one to three buttons chosen by
// a type number, answering 6 ("تائيد"), 7 ("خير") or 2 ("انصراف", Esc, close box).

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class MessageBox : public QDialog
{
    Q_OBJECT
public:
    // Types 0..5; other types show no picture, play nothing and keep all three buttons.
    MessageBox(const QString &prompt, int type, const QString &title, QWidget *parent = nullptr);

    int type() const { return m_type; }
    int answer() const { return m_answer; }
    QString prompt() const;

    // Shows the window modally over the active window and returns the answer.
    static int ask(const QString &prompt, int type, const QString &title);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void answerWith(int result);

    int m_type;
    int m_answer = 2;
    bool m_shownOnce = false;
    QLabel *m_lblCap;
    QLabel *m_images[3];
    QFrame *m_frame;
    QPushButton *m_cmdSelect;
    QPushButton *m_cmdNO;
    QPushButton *m_cmdExit;
};
