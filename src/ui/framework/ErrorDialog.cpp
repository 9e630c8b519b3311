/*
 * Builds the fixed-size error window: a critical icon beside the bold headline, OK and exit
 * buttons with the more button at the far end, and a read-only details page that starts hidden.
 * The more button's caption holds the state: toggleDetails flips it between >> and << and shows or
 * hides the page to match. showError runs the window modally over the active window.
 */
#include "ErrorDialog.h"

#include "FormKeys.h"
#include "Session.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString More = QStringLiteral(">>");
const QString Less = QStringLiteral("<<");

} // namespace

ErrorDialog::ErrorDialog(const QString &headline, const QString &details, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmError"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(AppTitle);

    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(32, 32));
    image->setFixedSize(32, 32);

    m_lblCap = new QLabel(headline);
    m_lblCap->setObjectName(QStringLiteral("lblCap"));
    // Plain text, so a headline that contains < or & is shown as written.
    m_lblCap->setTextFormat(Qt::PlainText);
    QFont bold = m_lblCap->font();
    bold.setBold(true);
    m_lblCap->setFont(bold);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(image);
    top->addWidget(m_lblCap, 1);

    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *cmdOK = new QPushButton(QStringLiteral("تائيد"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    auto *cmdExit = new QPushButton(QStringLiteral("خروج"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdMore = new QPushButton(More);
    m_cmdMore->setObjectName(QStringLiteral("cmdMore"));
    // In a right-to-left window the bidi algorithm mirrors "<" and ">": ">>" must look like ">>".
    m_cmdMore->setLayoutDirection(Qt::LeftToRight);
    // Auto-default lets Enter press whichever of these buttons has focus.
    for (QPushButton *b : {cmdOK, cmdExit, m_cmdMore}) {
        b->setAutoDefault(true);
        b->setMinimumWidth(88);
    }
    auto *buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    // The stretch pushes the more button to the far end from OK and exit.
    buttons->addStretch();
    buttons->addWidget(m_cmdMore);

    // The details are the engine's own words, mostly Latin: they read left to right.
    m_txtDetails = new QPlainTextEdit(QString(details).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_txtDetails->setObjectName(QStringLiteral("txtDetails"));
    m_txtDetails->setReadOnly(true);
    m_txtDetails->setLayoutDirection(Qt::LeftToRight);
    m_txtDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDetails->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_txtDetails->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_txtDetails->setFixedHeight(130);
    // Hidden at first; under the fixed-size constraint below, the window grows when the page is
    // shown and shrinks when it is hidden.
    m_txtDetails->setVisible(false);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(18, 16, 18, 12);
    main->setSpacing(14);
    main->addLayout(top);
    main->addWidget(frame);
    main->addWidget(m_txtDetails);
    // SetFixedSize holds the window at its layout's size hint, so toggling the details resizes it
    // while the user cannot.
    main->setSizeConstraint(QLayout::SetFixedSize);
    frame->setMinimumWidth(440);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdMore, &QPushButton::clicked, this, &ErrorDialog::toggleDetails);

    cmdOK->setDefault(true);
    cmdOK->setFocus();
    installFormKeys(this);
}

bool ErrorDialog::detailsShown() const
{
    // isVisibleTo answers correctly even before the window itself has been shown.
    return m_txtDetails->isVisibleTo(this);
}

QString ErrorDialog::headline() const
{
    return m_lblCap->text();
}

void ErrorDialog::toggleDetails()
{
    // The caption, not the page, decides the direction: >> means the details are hidden now and
    // are about to be shown.
    const bool show = m_cmdMore->text() == More;
    m_cmdMore->setText(show ? Less : More);
    m_txtDetails->setVisible(show);
}

void ErrorDialog::showError(const QString &headline, const QString &details)
{
    ErrorDialog w(headline, details, QApplication::activeWindow());
    w.exec();
}
