#include "Framework.h"

#include "UiHooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

void installFrameworkHooks()
{
    UiHooks &h = uiHooks();
    h.msgBox = [](const QString &prompt, int type, const QString &title) {
        QMessageBox box(type >= 4 ? QMessageBox::Critical : (type == 1 || type == 2) ? QMessageBox::Warning
                                                                                      : QMessageBox::Information,
                        title, prompt);
        QPushButton *ok = box.addButton(QStringLiteral("تائيد"), QMessageBox::YesRole);
        QPushButton *no = (type == 2 || type == 3 || type == 5) ? box.addButton(QStringLiteral("خير"), QMessageBox::NoRole)
                                                                : nullptr;
        box.addButton(QStringLiteral("انصراف"), QMessageBox::RejectRole);
        box.setDefaultButton(no ? no : ok);
        box.exec();
        if (box.clickedButton() == ok)
            return 6;
        if (no && box.clickedButton() == no)
            return 7;
        return 2;
    };
    h.errorWindow = [](const QString &headline, const QString &details) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Velor"), headline);
        box.setDetailedText(details);
        box.exec();
    };
    h.setBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    h.closeForm = [](QObject *form) {
        if (auto *w = qobject_cast<QWidget *>(form))
            if (!w->close())
                w->setFocus();
    };
}
