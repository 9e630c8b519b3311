#pragma once
// The arrow keys of a field made of several boxes (date, national code): an arrow pressed
// where the caret cannot go further that way walks to the neighbouring box when the key is
// released. The boxes move their caret visually, so the edge is found by trying the key,
// not from a fixed caret position.

#include <functional>

class QKeyEvent;
class QLineEdit;

class EdgeArrow
{
public:
    // For every key pressed in `box`: a plain Left or Right runs `moveCaret` (the box's own
    // handling of the key) and notes whether the caret stayed at an edge. True when the key
    // was an arrow (handled); anything else forgets a noted arrow and returns false.
    bool keyPressed(QLineEdit *box, QKeyEvent *event, const std::function<void()> &moveCaret);
    // For every key released: -1 (Left) or +1 (Right) when the noted arrow is released,
    // which steps to the box at that side in the boxes' left-to-right order; 0 otherwise.
    int keyReleased(QKeyEvent *event);

private:
    int m_key = 0;
};

#include <QColor>
#include <QList>
#include <QPalette>

class QWidget;

// One colour role of several boxes set at once; read back from the first box.
void setBoxesColor(const QList<QWidget *> &boxes, QPalette::ColorRole role, const QColor &color);
QColor boxesColor(const QList<QWidget *> &boxes, QPalette::ColorRole role);
