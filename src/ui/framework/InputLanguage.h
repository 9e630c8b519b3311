#pragma once
// The program's own keyboard layout. While the Persian layout is active, Latin letters
// typed into the program's text fields become the letters of the standard Persian layout
// (digits stay Latin). Text typed with a system Persian layout arrives already Persian and
// is left alone. Alt+Shift toggles, as the system's own layout switch would.

#include <QChar>
#include <QObject>

class InputLanguage : public QObject
{
    Q_OBJECT

public:
    static InputLanguage &instance();

    // 1 Persian, 2 Latin.
    int layout() const { return m_layout; }
    void setLayout(int layout);
    void toggle();

    // Installs the key filter on the application (once).
    void install();

signals:
    void layoutChanged(int layout);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InputLanguage() = default;
    int m_layout = 1;
    bool m_installed = false;
    bool m_resending = false;
};

// A box whose text is always Latin (computer names, file names): never mapped to Persian.
class QWidget;
void setLatinInput(QWidget *box);

// 1 activates Persian, 2 Latin; other values do nothing.
void setKeyboardLayout(int layout);

// The Persian character of a Latin key on the standard Persian layout; the character
// itself when it has none.
QChar persianForLatin(QChar latin);
// The Latin key (Qt::Key_A..Z) behind a Persian letter, 0 when none; used for Ctrl keys.
int latinKeyForPersian(QChar persian);
