// The template window over a stored template (mode "form"), or with the bookmark dialog open
// on one of its rows (mode "dialog"), to look at: demo_templates [form|dialog] [seconds]
#include "BookmarkDialog.h"
#include "DocxFixture.h"
#include "Framework.h"
#include "Session.h"
#include "TemplateFiles.h"
#include "TemplateForm.h"
#include "TemplateStore.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    for (const QString &family : {QStringLiteral("Vazirmatn"), QStringLiteral("Noto Sans Arabic UI"),
                                  QStringLiteral("Noto Sans Arabic")})
        if (QFontDatabase::hasFamily(family)) {
            QFont font(family);
            font.setPointSize(10);
            QApplication::setFont(font);
            break;
        }
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("form");
    const int seconds = argc > 2 ? atoi(argv[2]) : 8;
    initTestEnvironment();
    QString why;
    if (!openTestDatabase(QStringLiteral("sqlite"), &why)) {
        fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    installFrameworkHooks();
    Session::fullRights = true;
    Session::outgoingExtraLabel1 = QStringLiteral("شماره قرارداد");
    Session::outgoingExtraListLabel = QStringLiteral("پروژه");
    QDir().mkpath(templateFolder());
    writeLetterTemplate(templateFilePath(QStringLiteral("official-letter.docx")));
    saveTemplate(SqlContext::main(), 0,
                 TemplateRecord{1, QStringLiteral("نامه اداري به سازمانها"),
                                QStringLiteral("official-letter.docx"),
                                QStringLiteral("با سربرگ و امضاي مدير كل")},
                 {{QStringLiteral("Num"), 1, 2, QString()},
                  {QStringLiteral("Date"), 0, 1, QString()},
                  {QStringLiteral("Head"), 1, 4, QStringLiteral("\nجناب آقاي ")},
                  {QStringLiteral("Body"), 0, 6, QString()},
                  {QStringLiteral("Body"), 1, 0, QStringLiteral("با تشكر و احترام")},
                  {QStringLiteral("Cell"), 1, 11, QStringLiteral("\nمدير كل")},
                  {QStringLiteral("Cell"), 1, 15, QString()}},
                 false);
    TemplateForm form;
    form.openTemplate(1);
    form.move(20, 20);
    form.show();
    auto *list = form.findChild<QTableView *>(QStringLiteral("MSH"));
    list->setCurrentIndex(list->model()->index(2, 1));
    if (mode == QLatin1String("dialog")) {
        // The names of the file's bookmarks, dropped down as the clerk sees them.
        QTimer::singleShot(900, &form, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<BookmarkDialog *>(w))
                    if (auto *names = dialog->findChild<QComboBox *>(QStringLiteral("cboBookmarks")))
                        names->showPopup();
        });
        QTimer::singleShot(300, &form,
                           [&form] { form.findChild<QPushButton *>(QStringLiteral("cmdSEdit"))->click(); });
    }
    QTimer::singleShot(seconds * 1000, &app, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isModal() && d->isVisible())
                d->reject();
        QApplication::exit(0);
    });
    return app.exec();
}
