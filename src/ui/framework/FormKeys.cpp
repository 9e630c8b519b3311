#include "FormKeys.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Only a button a person could press counts: a hidden "خير" must not answer a question.
QAbstractButton *usable(QWidget *form, const char *name)
{
    auto *b = form->findChild<QAbstractButton *>(QLatin1String(name));
    return b && b->isEnabled() && b->isVisibleTo(form) ? b : nullptr;
}

bool press(QWidget *form, std::initializer_list<const char *> names)
{
    bool any = false;
    for (const char *n : names)
        if (QAbstractButton *b = usable(form, n)) {
            b->click();
            any = true;
        }
    return any;
}

class FormKeyFilter : public QObject
{
public:
    explicit FormKeyFilter(QWidget *form) : QObject(form), m_form(form) { watch(form); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(w);
        } else if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (runFormHotkey(m_form, k->key(), k->modifiers() & ~Qt::KeypadModifier))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        for (QWidget *child : w->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    QWidget *m_form;
};

} // namespace

void installFormKeys(QWidget *form)
{
    new FormKeyFilter(form);
}

bool runFormHotkey(QWidget *form, int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_F12) {
        if (usable(form, "cmdExit"))
            form->close();
        return true;
    }
    if (modifiers != Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_S:
        return press(form, {"cmdSave"});
    case Qt::Key_N:
        return press(form, {usable(form, "cmdNew") ? "cmdNew" : "cmdSNew", "cmdNO"});
    case Qt::Key_E:
        return press(form, {"cmdEdit", "cmdSEdit"});
    case Qt::Key_D:
        return press(form, {"cmdDelete", "cmdSDelete"});
    case Qt::Key_P:
        return press(form, {"cmdPrint"});
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return press(form, {"cmdSelect", "cmdOK"});
    case Qt::Key_F:
        return press(form, {"cmdFind"});
    case Qt::Key_B:
        return press(form, {"cmdBGN"});
    default:
        return false;
    }
}
