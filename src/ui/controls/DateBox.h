#pragma once
// One of the three boxes of SolarDateEdit. It hands what the field's rules need (keys, entering and
// leaving) to its field and takes only digits, whether typed, pasted or dropped.

#include "EdgeArrow.h"

#include <QLineEdit>

class SolarDateEdit;

class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    DateBox(SolarDateEdit *field, int index, int maxLength);
    int index() const { return m_index; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void typeCharacter(QKeyEvent *event, QChar c);
    // Anything but a typed digit changed the text or the caret.
    void edited();

    SolarDateEdit *m_field;
    int m_index;
    EdgeArrow m_arrow;
};
