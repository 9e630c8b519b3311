/*
 * Fills the data layer's UI hooks with the program's message box, error window, busy cursor and
 * form closing, after installing the input-language and text handlers, and sets every window's
 * direction and font.
 */
#include "Framework.h"

#include "ErrorDialog.h"
#include "InputLanguage.h"
#include "MessageBox.h"
#include "TextHygiene.h"
#include "UiHooks.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

void installFrameworkHooks()
{
    InputLanguage::instance().install();
    TextHygiene::install();
    UiHooks &h = uiHooks();
    h.msgBox = [](const QString &prompt, int type, const QString &title) {
        return MessageBox::ask(prompt, type, title);
    };
    h.errorWindow = [](const QString &headline, const QString &details) {
        ErrorDialog::showError(headline, details);
    };
    // Qt stacks override cursors, so each setBusy(true) needs a matching setBusy(false) before the
    // normal cursor returns.
    h.setBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    h.closeForm = [](QObject *form) {
        // A form that refuses to close at least comes to the front with the focus.
        if (auto *w = qobject_cast<QWidget *>(form))
            if (!w->close()) {
                w->activateWindow();
                w->setFocus();
            }
    };
}

void applyProgramLook()
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Families are tried in this order. When none is installed the application font stays as it
    // was, but the direction is still right to left.
    for (const QString &family : {QStringLiteral("Vazirmatn"), QStringLiteral("Noto Sans Arabic UI"),
                                  QStringLiteral("Noto Sans Arabic")})
        if (QFontDatabase::hasFamily(family)) {
            QFont font(family);
            font.setPointSize(10);
            QApplication::setFont(font);
            return;
        }
}
