#include "Application.h"

#include "Framework.h"
#include "Session.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void setUpApplication(QApplication &app)
{
    QApplication::setOrganizationName(QStringLiteral("Velor"));
    QApplication::setApplicationName(QStringLiteral("Velor"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    for (const QString &family : {QStringLiteral("Vazirmatn"), QStringLiteral("Noto Sans Arabic UI"),
                                  QStringLiteral("Noto Sans Arabic")}) {
        if (QFontDatabase::hasFamily(family)) {
            QFont f(family);
            f.setPointSize(10);
            app.setFont(f);
            break;
        }
    }
    // Qt's own texts (a text box's menu, the file and print dialogs) speak Persian too.
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    Session::commandLine = QApplication::arguments().mid(1);
    installFrameworkHooks();
}
