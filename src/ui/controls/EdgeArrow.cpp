/*
 * Two small helpers for fields made of several boxes. An EdgeArrow gets each key press and key
 * release of one box; its one field, m_key, carries an arrow noted at the press to the release
 * that follows. The colour helpers set one palette role on a list of boxes or read it back.
 */
#include "EdgeArrow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

bool EdgeArrow::keyPressed(QLineEdit *box, QKeyEvent *event, const std::function<void()> &moveCaret)
{
    if ((event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) ||
        event->modifiers() != Qt::NoModifier) {
        // Any other key forgets a noted arrow, so a later release does not step.
        m_key = 0;
        return false;
    }
    const int before = box->cursorPosition();
    const bool selected = box->hasSelectedText();
    m_key = 0;
    moveCaret();
    // The arrow is noted only if the caret did not move and nothing was selected. With a selection
    // the key only collapses it, so that is not an edge.
    m_key = !selected && box->cursorPosition() == before ? event->key() : 0;
    return true;
}

int EdgeArrow::keyReleased(QKeyEvent *event)
{
    // Auto-repeated releases do not step, and a release of a different key is ignored.
    if (m_key == 0 || event->key() != m_key || event->isAutoRepeat())
        return 0;
    m_key = 0;
    return event->key() == Qt::Key_Left ? -1 : 1;
}

void setBoxesColor(const QList<QWidget *> &boxes, QPalette::ColorRole role, const QColor &color)
{
    for (QWidget *b : boxes) {
        QPalette p = b->palette();
        p.setColor(role, color);
        b->setPalette(p);
    }
}

QColor boxesColor(const QList<QWidget *> &boxes, QPalette::ColorRole role)
{
    // An empty list gives an invalid colour.
    return boxes.isEmpty() ? QColor() : boxes.first()->palette().color(role);
}
