/*
 * Gives each window the shared look: applySkin sets the standard tooltips, the drawn program icon,
 * one of twelve style sheets and a position on the screen. Style sheets are read from resources on
 * first use, cached per index and extended with rules for date boxes and lookup buttons. Window
 * opacity is applied only on the platforms translucentWindows lists.
 */
#include "Skins.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <array>

namespace {

// name is what users see in skinNames; file is the resource's base name.
struct Skin
{
    const char *name;
    const char *file;
};

// The order is the users' numbering (shown 1 to 12) and what "sknForm" stores.
constexpr std::array<Skin, 12> Skins{{
    {"SSkin_webII", "00_webII"},
    {"SSkin_chizh", "01_chizh"},
    {"SSkin_galaxy", "02_galaxy"},
    {"SSkin_Winaqua", "03_Winaqua"},
    {"SSkin_Green", "04_Green"},
    {"SSkin_Studio", "05_Studio"},
    {"SSkin_Mac", "06_Mac"},
    {"SSkin_Media", "07_Media"},
    {"SSkin_metallic", "08_metallic"},
    {"SSkin_Paper", "09_Paper"},
    {"SSkin_Zhelezo", "10_Zhelezo"},
    {"SSkin_TopSecret", "11_TopSecret"},
}};

struct Tip
{
    const char *control;
    const char *text;
};

// Matched by the buttons' objectNames; buttons a form doesn't have are skipped.
const Tip Tips[] = {
    {"cmdSave", "ذخيره اطلاعات\n(Ctrl + S)"},
    {"cmdNew", "جديد\n (Ctrl + N)"},
    {"cmdEdit", "اصلاح\n (Ctrl + E)"},
    {"cmdDelete", "حذف\n (Ctrl + D)"},
    {"cmdCancel", "انصراف\n (Esc)"},
    {"cmdExit", "خروج\n (Esc)"},
    {"cmdPrint", "چاپ\n (Ctrl + P)"},
    {"cmdSelect", "انتخاب\n (Ctrl + Enter)"},
    {"cmdNO", "خير\n (Ctrl + N)"},
    {"cmdOK", "تائيد\n (Ctrl + Enter)"},
    {"cmdKardex", "كاردكس\n (Ctrl + K)"},
    {"cmdFind", "جستجو\n (Ctrl + F)"},
};

// The program's icon: a sealed letter, drawn once so that no image file can go missing.
QPixmap letterPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing uses a 64-unit square scaled to the pixmap: at size 16 the scale is 0.25, so the
    // body rectangle becomes about 1.25, 3.5, 13.5 by 9.5 pixels.
    p.scale(size / 64.0, size / 64.0);
    const QRectF body(5, 14, 54, 38);
    QLinearGradient paper(0, 14, 0, 52);
    paper.setColorAt(0, QColor(0xfd, 0xfb, 0xf4));
    paper.setColorAt(1, QColor(0xe8, 0xe0, 0xc8));
    p.setPen(QPen(QColor(0x2f, 0x5f, 0x98), 2.5));
    p.setBrush(paper);
    p.drawRoundedRect(body, 4, 4);
    QPainterPath flap;
    flap.moveTo(6.5, 16);
    flap.lineTo(32, 36);
    flap.lineTo(57.5, 16);
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa3, 0x20, 0x1d));
    p.drawEllipse(QPointF(32, 36), 7, 7);
    return pm;
}

const QIcon &programIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        // Each size is drawn separately, so small icons are rendered sharp rather than scaled down
        // from 128.
        for (int s : {16, 24, 32, 48, 64, 128})
            i.addPixmap(letterPixmap(s));
        return i;
    }();
    return icon;
}

// Centred horizontally, 1000 twips (about two thirds of an inch) above the vertical centre.
void placeWindow(QWidget *form)
{
    if (!form->isWindow() || form->isMaximized() || form->isFullScreen())
        return;
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before the first show only an explicit resize tells the size; otherwise the layout does.
    const QSize size =
        form->isVisible() || form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
    if (!size.isValid())
        return;
    const QRect area = screen->availableGeometry();
    // 1000 twips over 1440 twips per inch times the logical DPI: at 96 dpi that is 66.67, rounded
    // to 67 pixels.
    const int lift = qRound(1000.0 / 1440.0 * screen->logicalDotsPerInchY());
    const int x = area.x() + (area.width() - size.width()) / 2;
    // The lift never pushes the window above the available area: a 1000-pixel window on a
    // 1040-pixel area gives 20 - 67, clamped to 0.
    const int y = area.y() + qMax(0, (area.height() - size.height()) / 2 - lift);
    form->move(x, y);
}

} // namespace

bool translucentWindows()
{
    const QString platform = QGuiApplication::platformName();
    // Only these platform names count as blending windows; any other platform gets false.
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")) ||
           platform == QLatin1String("windows") || platform == QLatin1String("cocoa");
}

void setButtonTips(QWidget *form)
{
    if (!form)
        return;
    for (const Tip &t : Tips)
        if (auto *b = form->findChild<QAbstractButton *>(QLatin1String(t.control)))
            b->setToolTip(QString::fromUtf8(t.text));
}

void applySkin(QWidget *form, int index)
{
    if (!form)
        return;
    setButtonTips(form);
    form->setWindowIcon(programIcon());
    // An index outside the table leaves the form's current style sheet as it is.
    if (index >= 0 && index < int(Skins.size()))
        form->setStyleSheet(skinStyleSheet(index));
    placeWindow(form);
}

bool setFormOpacity(QWidget *form, int opacity)
{
    if (!form || !translucentWindows())
        return false;
    // The value is clamped to 0..255 and scaled to 0..1: 128 gives about 0.502.
    form->setWindowOpacity(qBound(0, opacity, 255) / 255.0);
    return true;
}

QStringList skinNames()
{
    QStringList names;
    for (const Skin &s : Skins)
        names << QLatin1String(s.name);
    return names;
}

namespace {

// The boxes inside a date field and the list button of a lookup field are sized by the field
// itself: a skin's frame and padding around each of them would cut their digits and dots off.
QString compositeFieldParts()
{
    return QStringLiteral("\nDateBox, DateBox:focus, DateBox:disabled { border: none; padding: 0px; "
                          "background: transparent; }\n"
                          "QPushButton#CmdFindB_0 { padding: 0px; min-width: 0px; min-height: 0px; }\n");
}

} // namespace

QString skinStyleSheet(int index)
{
    if (index < 0 || index >= int(Skins.size()))
        return QString();
    // An empty string marks an index not yet read, so a resource that failed to open is tried
    // again on the next call and gives an empty sheet meanwhile.
    static std::array<QString, Skins.size()> cache;
    QString &sheet = cache[size_t(index)];
    if (sheet.isEmpty()) {
        // Index 5, for example, reads ":/skins/05_Studio.qss".
        QFile f(QStringLiteral(":/skins/%1.qss").arg(QLatin1String(Skins[size_t(index)].file)));
        if (f.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(f.readAll()) + compositeFieldParts();
    }
    return sheet;
}
