#include "Application.h"

#include "Framework.h"
#include "Session.h"

#include <QFont>
#include <QFontDatabase>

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
    Session::commandLine = QApplication::arguments().mid(1);
    installFrameworkHooks();
}
