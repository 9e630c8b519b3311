/*
 * Holds the two entry points other windows call: opening the template window, and printing a
 * letter with a template. Printing makes the document through makeLetterDocument and turns each
 * LetterDocumentStatus into a Persian message box. The two file failures are also logged with the
 * technical detail, and a database failure is left unreported here. Once a document is made, any
 * bookmarks the template lacked are reported, and the file is handed to the desktop to open.
 */
#include "TemplateCommands.h"

#include "ErrorReporter.h"
#include "LetterDocument.h"
#include "TemplateForm.h"
#include "UiHooks.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QWidget>

namespace {

// Caption of every message box of the print command.
const QString Title = QStringLiteral("چاپ نامه با قالب");
// Procedure name passed to logError with the technical detail.
const QString Procedure = QStringLiteral("MDL_Word_Letter");

} // namespace

bool openTemplateForm(qint64 templateCode, QWidget *parent)
{
    return openTemplateWindow(templateCode, parent);
}

bool printLetterWithTemplate(qint64 outgoingLetterCode, qint64 templateCode, QWidget *parent)
{
    Q_UNUSED(parent);
    // Non-positive codes return false without any message.
    if (outgoingLetterCode <= 0 || templateCode <= 0)
        return false;
    LetterDocumentResult made;
    {
        BusyPointer busy;
        made = makeLetterDocument(SqlContext::main(), outgoingLetterCode, templateCode);
    }
    // Depending on the status, this is the template file, the stored file name or the Letters
    // folder.
    const QString where = QDir::toNativeSeparators(made.path);
    switch (made.status) {
    case LetterDocumentStatus::Made:
        break;
    case LetterDocumentStatus::DatabaseFailed:
        return false; // already told
    case LetterDocumentStatus::LetterMissing:
        messageBox(QStringLiteral("نامه صادره با كد %1 در بانك اطلاعاتي پيدا نشد").arg(outgoingLetterCode), 1,
                   Title);
        return false;
    case LetterDocumentStatus::TemplateMissing:
        messageBox(QStringLiteral("قالب نامه با كد %1 در بانك اطلاعاتي پيدا نشد").arg(templateCode), 1,
                   Title);
        return false;
    case LetterDocumentStatus::TemplateFileMissing:
        messageBox(
            QStringLiteral("فايل قالب پيدا نشد؛ آن را در پوشه قالبها بگذاريد يا در تعريف قالب فايل ديگري "
                           "انتخاب كنيد:\n%1")
                .arg(where),
            1, Title);
        return false;
    case LetterDocumentStatus::TemplateUnreadable:
        // made.detail is the English technical text from fillDocxTemplate; the user sees only the
        // Persian message.
        logError(nullptr, QStringLiteral("0"), made.detail, Procedure);
        messageBox(
            QStringLiteral("فايل قالب خوانده نشد؛ يك سند Word سالم (docx يا dotx) نيست:\n%1").arg(where), 4,
            Title);
        return false;
    case LetterDocumentStatus::OutputFailed:
        logError(nullptr, QStringLiteral("0"), made.detail, Procedure);
        messageBox(QStringLiteral("سند نامه ذخيره نشد؛ پوشه زير قابل نوشتن نيست يا جا ندارد:\n%1").arg(where),
                   4, Title);
        return false;
    }
    // Missing bookmarks do not stop the command: after this message the document is still opened
    // and true returned.
    if (!made.missingBookmarks.isEmpty())
        messageBox(
            QStringLiteral("سند نامه ساخته شد، اما اين بوكماركها در فايل قالب نيستند و مقدارشان در سند "
                           "نيامد:\n%1")
                .arg(made.missingBookmarks.join(QStringLiteral("، "))),
            1, Title);
    // Failing to open still returns true, since the document was made and saved; the message shows
    // its path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(made.path)))
        messageBox(QStringLiteral("برنامه اي براي باز كردن سند پيدا نشد؛ سند نامه در اين مسير ذخيره شد:\n%1")
                       .arg(where),
                   1, Title);
    return true;
}
