#include "RequiredInput.h"

#include "PersianText.h"
#include "UiHooks.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace {

QString controlText(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(control))
        return c->currentText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(control))
        return s->text();
    if (auto *t = qobject_cast<QPlainTextEdit *>(control))
        return t->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(control))
        return t->toPlainText();
    return control->property("text").toString();
}

// The leading number of a text, as a clerk may type it: Persian or Arabic digits, group
// separators, the Arabic decimal sign. No number at all reads as 0.
double leadingNumber(QString text)
{
    text = latinDigits(text.trimmed());
    text.remove(QLatin1Char(',')).remove(QChar(0x066C));
    text.replace(QChar(0x066B), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

bool fail(QWidget *control, const QString &message)
{
    messageBox(message, 0, control->window()->windowTitle());
    if (control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace

bool requireInput(QWidget *control, int kind)
{
    if (!control)
        return true;
    // A text of spaces only is as empty as no text for a required field.
    const QString text = controlText(control).trimmed();
    switch (kind) {
    case 0:
        if (text.isEmpty())
            return fail(control, QStringLiteral("لطفاً اطلاعات را كامل كنيد"));
        return true;
    case 1:
        if (leadingNumber(text) < 0.001)
            return fail(control, QStringLiteral("مقدار ورودي شما كمتر از حد مجاز است"));
        return true;
    case 2:
        if (text.isEmpty()) {
            fail(control, QStringLiteral("لطفاً يكي از گزينه ها را انتخاب نمائيد"));
            if (control->isEnabled()) {
                // F4 is how every list field drops its list down.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier);
                QCoreApplication::sendEvent(control, &press);
                QCoreApplication::sendEvent(control, &release);
            }
            return false;
        }
        return true;
    default:
        return true;
    }
}
