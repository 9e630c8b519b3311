#include "MessageBox.h"

#include "FormFramework.h"
#include "FormKeys.h"
#include "Session.h"
#include "Sound.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

struct TypeLook
{
    int image; // index into Image1..Image3: 0 critical, 1 information, 2 warning
    int sound; // kind for playSound
    bool no;   // "خير" shown and focused
};

// Types 0..5: picture, sound and whether the question has a "no".
constexpr TypeLook Looks[] = {{1, 0, false}, {2, 1, false}, {2, 1, true},
                              {1, 0, true},  {0, 2, false}, {0, 2, true}};

} // namespace

MessageBox::MessageBox(const QString &prompt, int type, const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_type(type)
{
    setObjectName(QStringLiteral("frmMsgBox"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(title.isEmpty() ? AppTitle : title);

    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
                                              QStyle::SP_MessageBoxWarning};
    auto *pictures = new QVBoxLayout;
    pictures->addStretch();
    for (int i = 0; i < 3; ++i) {
        m_images[i] = new QLabel;
        m_images[i]->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        m_images[i]->setPixmap(style()->standardIcon(pixmaps[i], nullptr, this).pixmap(32, 32));
        m_images[i]->setFixedSize(32, 32);
        m_images[i]->setVisible(false);
        pictures->addWidget(m_images[i]);
    }
    pictures->addStretch();

    // The label grows downwards with the prompt; the window grows with it, so no line
    // ever hides behind the buttons.
    m_lblCap = new QLabel(prompt);
    m_lblCap->setObjectName(QStringLiteral("lblCap"));
    m_lblCap->setWordWrap(true);
    m_lblCap->setTextFormat(Qt::PlainText);
    m_lblCap->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Short prompts keep a compact window; long ones wrap at a width that reads well.
    const int textWidth = m_lblCap->fontMetrics().horizontalAdvance(prompt);
    m_lblCap->setMinimumWidth(std::clamp(textWidth + 8, 260, 460));
    m_lblCap->setMaximumWidth(460);
    m_lblCap->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addLayout(pictures);
    top->addWidget(m_lblCap, 1);

    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_cmdSelect = dialogButton("cmdSelect", QStringLiteral("تائيد"));
    m_cmdNO = dialogButton("cmdNO", QStringLiteral("خير"));
    m_cmdExit = dialogButton("cmdExit", QStringLiteral("انصراف"));
    auto *buttons = new QHBoxLayout(m_frame);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(m_cmdSelect);
    buttons->addWidget(m_cmdNO);
    buttons->addWidget(m_cmdExit);
    buttons->addStretch();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(18, 16, 18, 12);
    main->setSpacing(16);
    main->addLayout(top, 1);
    main->addWidget(m_frame);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cmdSelect, &QPushButton::clicked, this, [this] { answerWith(6); });
    connect(m_cmdNO, &QPushButton::clicked, this, [this] { answerWith(7); });
    // "انصراف", Esc and the close box all reject, and the answer stays 2.
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    QPushButton *focus = m_cmdSelect;
    if (type >= 0 && type <= 5) {
        const TypeLook &look = Looks[type];
        m_images[look.image]->setVisible(true);
        m_cmdNO->setVisible(look.no);
        // A question that can do harm opens on "خير", so a hasty Enter does not say yes.
        focus = look.no ? m_cmdNO : m_cmdSelect;
    } else {
        // Unknown types are a caller's mistake: the harmless answer is the one at hand.
        focus = m_cmdExit;
    }
    focus->setDefault(true);
    focus->setFocus();
    installFormKeys(this);
}

QString MessageBox::prompt() const
{
    return m_lblCap->text();
}

void MessageBox::answerWith(int result)
{
    m_answer = result;
    accept();
}

void MessageBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_type >= 0 && m_type <= 5)
        playSound(Looks[m_type].sound);
}

int MessageBox::ask(const QString &prompt, int type, const QString &title)
{
    MessageBox box(prompt, type, title, QApplication::activeWindow());
    box.exec();
    return box.answer();
}
