/*
 * Routes the keys every form shares. An event filter on the form and on each widget it holds,
 * including widgets added later, turns F12, Ctrl commands, Esc, and Enter on a button into button
 * presses. A Ctrl command first moves the focus to its buttons. It is then stored as the one
 * pending hotkey, and a one-shot timer clicks whichever of those buttons are still usable when it
 * fires. The cancel role lives in a form property as a button's objectName. EnterChain moves the
 * focus along a field list on Enter or on a field's entryDone signal.
 */
#include "FormKeys.h"

#include "FormFramework.h"
#include "InputLanguage.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

// Dynamic property of the form that holds the cancel-role button's objectName; an absent or empty
// value means no role.
const char *const cancelRoleProperty = "velorCancelRole";

// Only a button a person could press counts: a hidden "خير" must not answer a question.
QAbstractButton *usable(QWidget *form, const char *name)
{
    // findChild searches all descendants. isVisibleTo judges visibility relative to the form, so a
    // form not yet shown can still have usable buttons.
    auto *b = form->findChild<QAbstractButton *>(QLatin1String(name));
    return b && b->isEnabled() && b->isVisibleTo(form) ? b : nullptr;
}

// The buttons a Ctrl key stands for, in the order they are tried.
QList<QAbstractButton *> buttonsFor(QWidget *form, int key)
{
    // Every candidate passes usable(), so the list holds only enabled, visible buttons; Ctrl+E can
    // yield both cmdEdit and cmdSEdit, and both get pressed.
    QList<QAbstractButton *> out;
    auto add = [&](const char *name) {
        if (QAbstractButton *b = usable(form, name))
            out << b;
    };
    switch (key) {
    case Qt::Key_S:
        add("cmdSave");
        break;
    case Qt::Key_N:
        // New wins over the detail list's New; "خير" of a question comes after.
        if (usable(form, "cmdNew"))
            add("cmdNew");
        else
            add("cmdSNew");
        add("cmdNO");
        break;
    case Qt::Key_E:
        add("cmdEdit");
        add("cmdSEdit");
        break;
    case Qt::Key_D:
        add("cmdDelete");
        add("cmdSDelete");
        break;
    case Qt::Key_P:
        add("cmdPrint");
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        add("cmdSelect");
        add("cmdOK");
        break;
    case Qt::Key_F:
        add("cmdFind");
        break;
    case Qt::Key_B:
        add("cmdBGN");
        break;
    default:
        break;
    }
    return out;
}

// Must list the same keys as the switch in buttonsFor: runFormKey swallows any key listed here
// even when buttonsFor finds no button for it.
bool isCommandKey(int key)
{
    switch (key) {
    case Qt::Key_S:
    case Qt::Key_N:
    case Qt::Key_E:
    case Qt::Key_D:
    case Qt::Key_P:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F:
    case Qt::Key_B:
        return true;
    default:
        return false;
    }
}

// The single deferred command. QPointer makes a form destroyed before the timer fires read as
// null, so it is skipped; key 0 means nothing is pending.
struct PendingHotkey
{
    QPointer<QWidget> form;
    int key = 0;
};

PendingHotkey &pending()
{
    static PendingHotkey p;
    return p;
}

// Built once on first use and never deleted. Being single-shot at 1 ms, the click runs after
// control returns to the event loop, not inside the key handler.
QTimer &hotkeyTimer()
{
    static QTimer *t = [] {
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, [] { runPendingFormKey(); });
        return timer;
    }();
    return *t;
}

// A Ctrl key typed with a Persian layout (the system's) arrives as a Persian letter.
int latinKey(const QKeyEvent *k)
{
    // Only keys in the Arabic-script block U+0600 to U+06FF are mapped; when latinKeyForPersian
    // gives 0 the key stays as it arrived.
    const int key = k->key();
    if (key >= 0x0600 && key <= 0x06FF)
        if (const int latin = latinKeyForPersian(QChar(key)))
            return latin;
    return key;
}

// Parented to the form, so it is deleted with it; its objectName is what installFormKeys checks to
// avoid a second filter.
class FormKeyFilter : public QObject
{
public:
    explicit FormKeyFilter(QWidget *form) : QObject(form), m_form(form)
    {
        setObjectName(QStringLiteral("velorFormKeys"));
        watch(form);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A newly added child gets the filter, and so do its own descendants; the ChildAdded event
        // itself is never consumed.
        if (event->type() == QEvent::ChildAdded) {
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(w);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        // Keys of a child window (a picker, an open list) belong to that window.
        auto *target = qobject_cast<QWidget *>(watched);
        // A widget in its own top-level window, such as a popup or a dialog parented to the form,
        // reports a different window(), so its keys pass through.
        if (!target || target->window() != m_form)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier; masking it lets Ctrl plus keypad Enter count as
        // Ctrl+Enter. Ctrl with Shift or Alt falls through to the control.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() == Qt::Key_F12)
            return runFormKey(m_form, Qt::Key_F12);
        if (mods == Qt::ControlModifier)
            return runFormKey(m_form, latinKey(k));
        // Esc is consumed whenever a cancel role is set, even when its button is disabled at the
        // moment.
        if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier)
            return pressCancelRole(m_form);
        // Enter on a focused button presses it, as the Enter chain that ends on Save promises.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
            if (auto *b = qobject_cast<QPushButton *>(target); b && b->isEnabled()) {
                b->click();
                return true;
            }
        return false;
    }

private:
    // Covers the widgets that exist now; later ones arrive through ChildAdded.
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        for (QWidget *child : w->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    QWidget *m_form;
};

// A widget that is not a text box never counts as empty, so needText never holds the focus on it.
bool isEmptyText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text().isEmpty();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->toPlainText().isEmpty();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText().isEmpty();
    return false;
}

// A composite field (the date's three boxes) takes the focus in its first box.
QWidget *focusTarget(QWidget *w)
{
    // A null, disabled or hidden field gives null, which moveOn treats as a field to skip.
    if (!w || !w->isEnabled() || !w->isVisible())
        return nullptr;
    // A widget that takes focus itself, or forwards it through a focus proxy, is its own target;
    // otherwise the first focusable descendant in findChildren order is used.
    if (w->focusPolicy() != Qt::NoFocus || w->focusProxy())
        return w;
    for (QWidget *child : w->findChildren<QWidget *>())
        if (child->isEnabled() && child->isVisible() && child->focusPolicy() != Qt::NoFocus)
            return child;
    return nullptr;
}

} // namespace

// Enter moves along a chain of fields; composite fields (date, lookup) say "done" through
// their entryDone signal instead of a plain Enter.
class EnterChain : public QObject
{
    Q_OBJECT

public:
    // The chain is parented to the first field, or to `last` when there are no fields, and is
    // deleted with that widget.
    EnterChain(const QList<QWidget *> &fields, QWidget *last, bool needText)
        : QObject(fields.isEmpty() ? last : fields.first()), m_last(last), m_needText(needText)
    {
        setObjectName(QStringLiteral("velorEnterChain"));
        for (QWidget *f : fields)
            m_fields << f;
        // Connected by index because entryDone() belongs to the field's own class. A field without
        // that signal gets the key filter instead, so each field moves on in exactly one of the
        // two ways.
        const int slot = staticMetaObject.indexOfSlot("fieldDone()");
        for (QWidget *f : fields) {
            const int signal = f->metaObject()->indexOfSignal("entryDone()");
            if (signal >= 0)
                QMetaObject::connect(f, signal, this, slot);
            else
                f->installEventFilter(this);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
            (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // A multi-line box keeps its Enter for new lines.
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
            return false;
        // The Enter is swallowed but the focus stays, so an empty box cannot be passed with Enter.
        if (m_needText && isEmptyText(w))
            return true;
        moveOn(w);
        return true;
    }

public slots:
    // sender() is the field that raised entryDone; it moves on like a plain Enter, without the
    // needText check.
    void fieldDone()
    {
        if (auto *w = qobject_cast<QWidget *>(sender()))
            moveOn(w);
    }

private:
    // Finds the last position of `from`, then focuses the first later field that can take focus,
    // and `last` when none can. Example: with fields [A, B, C] and B disabled, Enter in A focuses
    // C, and Enter in C focuses `last`.
    void moveOn(QWidget *from)
    {
        int i = -1;
        for (int j = 0; j < m_fields.size(); ++j)
            if (m_fields.at(j) == from)
                i = j;
        for (int j = i + 1; j < m_fields.size(); ++j)
            if (QWidget *target = focusTarget(m_fields.at(j))) {
                target->setFocus(Qt::TabFocusReason);
                return;
            }
        if (QWidget *target = focusTarget(m_last))
            target->setFocus(Qt::TabFocusReason);
    }

    // A deleted field reads as null here, and focusTarget(null) skips it.
    QList<QPointer<QWidget>> m_fields;
    QPointer<QWidget> m_last;
    bool m_needText;
};

// Calling this twice on one form is harmless: the second call finds the direct child named
// velorFormKeys and installs nothing.
void installFormKeys(QWidget *form)
{
    if (form && !form->findChild<QObject *>(QStringLiteral("velorFormKeys"), Qt::FindDirectChildrenOnly))
        new FormKeyFilter(form);
}

// Returns true for F12 and for every command key even when no button answers, so the key is
// consumed. Key_Control itself, which arrives with ControlModifier when Ctrl is pressed alone, is
// ignored.
bool runFormKey(QWidget *form, int key)
{
    if (!form || key == Qt::Key_Control)
        return false;
    if (key == Qt::Key_F12) {
        if (usable(form, "cmdExit"))
            closeForm(form);
        return true;
    }
    if (!isCommandKey(key))
        return false;
    // The field being left completes its own rules before the command runs.
    for (QAbstractButton *b : buttonsFor(form, key))
        b->setFocus(Qt::ShortcutFocusReason);
    // Only one command can wait: an earlier pending one is clicked now, before this one is
    // recorded, so two quick shortcuts run in the order typed.
    if (pending().key != 0)
        runPendingFormKey();
    pending() = {form, key};
    hotkeyTimer().start();
    return true;
}

void runPendingFormKey()
{
    // Copied and cleared before any click, so a click that leads to another runFormKey finds
    // nothing pending and cannot rerun this command.
    const PendingHotkey p = pending();
    pending() = {};
    hotkeyTimer().stop();
    if (!p.form || p.key == 0)
        return;
    // Enabled at this moment: the focus change may have changed the form.
    for (QAbstractButton *b : buttonsFor(p.form, p.key))
        b->click();
}

bool formKeyPending()
{
    return pending().key != 0;
}

// Returns true whenever a cancel-role widget exists, even a disabled, hidden or non-button one, so
// Esc is consumed without a press in those cases.
bool pressCancelRole(QWidget *form)
{
    QWidget *role = cancelRole(form);
    if (!role)
        return false;
    if (auto *b = qobject_cast<QAbstractButton *>(role))
        if (b->isEnabled() && b->isVisibleTo(form))
            b->click();
    return true;
}

// Stores the name, not the pointer: a null button clears the role, and Esc later finds whichever
// child carries that name.
void setCancelRole(QWidget *form, QWidget *button)
{
    if (form)
        form->setProperty(cancelRoleProperty, button ? button->objectName() : QString());
}

QWidget *cancelRole(QWidget *form)
{
    if (!form)
        return nullptr;
    const QString name = form->property(cancelRoleProperty).toString();
    return name.isEmpty() ? nullptr : form->findChild<QWidget *>(name);
}

void setEnterOrder(const QList<QWidget *> &fields, QWidget *last, bool needText)
{
    if (fields.isEmpty() && !last)
        return;
    new EnterChain(fields, last, needText);
}

// Clicks at once, needs exactly Ctrl, maps no Persian key, and returns true for a Ctrl command
// only when some button was pressed; F12 calls close() directly.
bool runFormHotkey(QWidget *form, int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_F12) {
        if (usable(form, "cmdExit"))
            form->close();
        return true;
    }
    if (modifiers != Qt::ControlModifier || !isCommandKey(key))
        return false;
    const QList<QAbstractButton *> buttons = buttonsFor(form, key);
    for (QAbstractButton *b : buttons)
        b->click();
    return !buttons.isEmpty();
}

#include "FormKeys.moc"
