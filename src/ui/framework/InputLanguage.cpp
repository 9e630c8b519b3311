#include "InputLanguage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

struct KeyMap
{
    char16_t latin;
    char16_t persian;
};

// The standard Persian layout over a US keyboard. Digits stay Latin: codes, dates and
// reference numbers are typed with them.
constexpr KeyMap keyMap[] = {
    {u'q', u'ض'},  {u'w', u'ص'}, {u'e', u'ث'}, {u'r', u'ق'}, {u't', u'ف'}, {u'y', u'غ'},
    {u'u', u'ع'},  {u'i', u'ه'}, {u'o', u'خ'}, {u'p', u'ح'}, {u'[', u'ج'}, {u']', u'چ'},
    {u'\\', u'پ'}, {u'a', u'ش'}, {u's', u'س'}, {u'd', u'ی'}, {u'f', u'ب'}, {u'g', u'ل'},
    {u'h', u'ا'},  {u'j', u'ت'}, {u'k', u'ن'}, {u'l', u'م'}, {u';', u'ک'}, {u'\'', u'گ'},
    {u'z', u'ظ'},  {u'x', u'ط'}, {u'c', u'ز'}, {u'v', u'ر'}, {u'b', u'ذ'}, {u'n', u'د'},
    {u'm', u'پ'},  {u',', u'و'}, {u'?', u'؟'}, {u'H', u'آ'}, {u'C', u'ژ'}, {u'M', u'ء'},
};

bool takesText(QObject *o)
{
    if (o->property("velorLatin").toBool())
        return false;
    if (auto *e = qobject_cast<QLineEdit *>(o))
        return !e->isReadOnly() && e->echoMode() == QLineEdit::Normal;
    if (auto *t = qobject_cast<QPlainTextEdit *>(o))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<QTextEdit *>(o))
        return !t->isReadOnly();
    return false;
}

} // namespace

InputLanguage &InputLanguage::instance()
{
    static InputLanguage *i = new InputLanguage;
    return *i;
}

void InputLanguage::setLayout(int layout)
{
    if ((layout != 1 && layout != 2) || layout == m_layout)
        return;
    m_layout = layout;
    emit layoutChanged(layout);
}

void InputLanguage::toggle()
{
    setLayout(m_layout == 1 ? 2 : 1);
}

void InputLanguage::install()
{
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

bool InputLanguage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || m_resending)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    // Alt+Shift switches the language, as the desktop's own switch would. The second key's
    // press carries the first key's modifier, and on X11 its own as well; with Shift held,
    // X11's keymap turns the Alt key into Meta.
    const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers metaShift = Qt::MetaModifier | Qt::ShiftModifier;
    if ((k->key() == Qt::Key_Shift && (mods == Qt::AltModifier || mods == altShift)) ||
        (k->key() == Qt::Key_Alt && (mods == Qt::ShiftModifier || mods == altShift)) ||
        (k->key() == Qt::Key_Meta && (mods == Qt::ShiftModifier || mods == metaShift))) {
        // Once per key press, however far it propagates.
        QObject *first =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (watched == first) {
            toggle();
            return false;
        }
    }
    if (m_layout != 1 || k->text().size() != 1 || (mods & ~Qt::ShiftModifier) != Qt::NoModifier)
        return false;
    if (!takesText(watched))
        return false;
    const QChar typed = k->text().at(0);
    // Capital letters without a Persian sign of their own type the small letter's; Shift+Space
    // is the zero-width non-joiner that keeps "می‌روم" one word to the eye.
    QChar mapped =
        k->key() == Qt::Key_Space && mods == Qt::ShiftModifier ? QChar(0x200C) : persianForLatin(typed);
    if (mapped == typed && typed.isUpper() && typed.unicode() < 128)
        mapped = persianForLatin(typed.toLower());
    if (mapped == typed)
        return false;
    QKeyEvent persian(QEvent::KeyPress, k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                      k->nativeModifiers(), QString(mapped), k->isAutoRepeat(), ushort(k->count()));
    m_resending = true;
    QCoreApplication::sendEvent(watched, &persian);
    m_resending = false;
    return true;
}

void setLatinInput(QWidget *box)
{
    if (box)
        box->setProperty("velorLatin", true);
}

void setKeyboardLayout(int layout)
{
    InputLanguage::instance().setLayout(layout);
}

QChar persianForLatin(QChar latin)
{
    for (const KeyMap &m : keyMap)
        if (m.latin == latin.unicode())
            return QChar(m.persian);
    return latin;
}

int latinKeyForPersian(QChar persian)
{
    char16_t p = persian.unicode();
    // Arabic yeh and kaf come from the same keys as their Persian forms.
    if (p == u'ي')
        p = u'ی';
    else if (p == u'ك')
        p = u'ک';
    for (const KeyMap &m : keyMap)
        if (m.persian == p && m.latin >= u'a' && m.latin <= u'z')
            return Qt::Key_A + (m.latin - u'a');
    return 0;
}
