#include "Application.h"

#include "Framework.h"
#include "RecordBrowser.h"
#include "Session.h"
#include "TemplateCommands.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

namespace {

// A menu takes its direction from the widget it belongs to, so a box of Latin text would
// open its (Persian) edit menu left to right, with the key names cut off at the edge.
class MenuDirection : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *menu = qobject_cast<QMenu *>(watched))
                menu->setLayoutDirection(QApplication::layoutDirection());
        return false;
    }
};

} // namespace

void setUpApplication(QApplication &app)
{
    QApplication::setOrganizationName(QStringLiteral("Velor"));
    QApplication::setApplicationName(QStringLiteral("Velor"));
    applyProgramLook();
    app.installEventFilter(new MenuDirection(&app));
    // Qt's own texts (a text box's menu, the file and print dialogs) speak Persian too.
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    Session::commandLine = QApplication::arguments().mid(1);
    installFrameworkHooks();
    installRecordBrowser();
    // The template list of the browser opens the template window, and its print command makes
    // the outgoing letter into a document.
    setTemplateFormOpener(openTemplateForm);
    setLetterDocumentMaker([](qint64 letterCode, qint64 templateCode, QWidget *parent) {
        printLetterWithTemplate(letterCode, templateCode, parent);
    });
}
