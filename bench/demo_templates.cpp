// The template window over a stored template (mode "form"), or with the bookmark dialog open
// on one of its rows (mode "dialog"), to look at: demo_templates [form|dialog] [seconds]. Mode
// "letter" makes an outgoing letter into a document with that template and copies it to the
// path given: demo_templates letter OUT.docx
#include "BookmarkDialog.h"
#include "DataAccess.h"
#include "DocxFixture.h"
#include "Framework.h"
#include "LetterDocument.h"
#include "Session.h"
#include "TemplateFiles.h"
#include "TemplateForm.h"
#include "TemplateStore.h"
#include "TestData.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyProgramLook();
    // Any mode other than letter and dialog shows the form alone.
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
    // The template folder must exist before the fixture document is written into it.
    QDir().mkpath(templateFolder());
    writeLetterTemplate(templateFilePath(QStringLiteral("official-letter.docx")));
    // This is template record 1, the one opened below, with seven bookmark rows, two each named
    // Body and Cell.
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
    if (mode == QLatin1String("letter")) {
        seedLookups();
        // Row 1 of Ds_Sazman and of Ds_Emza get names, which the letter inserted next refers to by
        // ID 1.
        execCommand(QStringLiteral("UPDATE Ds_Sazman SET Name_D_Sazman = 'سازمان برنامه و بودجه', "
                                   "Name_SZ = 'رضايي' WHERE ID_D_Sazman = 1"));
        execCommand(QStringLiteral("UPDATE Ds_Emza SET Name_D_Emza = 'محمد احمدي' WHERE ID_D_Emza = 1"));
        // The outgoing letter has code 25; its Matn holds <, > and &, which XML markup treats
        // specially.
        execCommand(QStringLiteral("INSERT INTO D_Sadere (Code_Sr, Num_Sr, Date_Sr, ID_D_Sazman, ID_D_Shive, "
                                   "ID_D_Noe, ID_D_Mahramane, "
                                   "ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, "
                                   "ID_D_Eghdam, ID_D_Emza, ID_D_Paraf, "
                                   "Num_Peyvast, Matn, M_SX1, BGN) VALUES (25, '۴۰۵/ص', '1405/02/10', 1, 1, "
                                   "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
                                   "2, 'درخواست تخصيص اعتبار طرح <نوسازي> & تجهيز', 'ق-۷۷', 1)"));
        // 25 is the Code_Sr just inserted.
        const LetterDocumentResult made = makeLetterDocument(SqlContext::main(), 25, 1);
        const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("letter.docx");
        // QFile::copy does not overwrite, so any old file at the output path is removed first.
        QFile::remove(out);
        // Either failure, not made or not copied, prints the maker's detail and exits 1.
        if (made.status != LetterDocumentStatus::Made || !QFile::copy(made.path, out)) {
            fprintf(stderr, "not made: %s\n", qPrintable(made.detail));
            return 1;
        }
        printf("%s\n", qPrintable(out));
        return 0;
    }
    TemplateForm form;
    form.openTemplate(1);
    form.move(20, 20);
    form.show();
    auto *list = form.findChild<QTableView *>(QStringLiteral("MSH"));
    // Selects the third row of the MSH table, at its second column, before any button is clicked.
    list->setCurrentIndex(list->model()->index(2, 1));
    // At 300 ms cmdSEdit is clicked, and at 900 ms any top-level BookmarkDialog has its
    // cboBookmarks list dropped down. If the click runs the dialog's own event loop, the later
    // timer still fires inside it.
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
    // Visible modal dialogs are rejected before the exit, so any dialog's own loop ends along with
    // the program's.
    QTimer::singleShot(seconds * 1000, &app, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isModal() && d->isVisible())
                d->reject();
        QApplication::exit(0);
    });
    return app.exec();
}
