/*
 * Shows one attachment set as a grid with a thumbnail, description and running number per row, and
 * a preview of the selected picture beside it. The constructor builds the grid and buttons, then
 * fill reads the rows from AttachmentSet and asks its ThumbnailCache for their thumbnails.
 * thumbnailMade adds icons as the cache's made signal arrives and emits thumbnailsFinished once
 * m_waiting is empty. Each change of the current row runs showSelected, which decodes the picture
 * on a worker thread. New and edit open AttachmentForm and refill after a save; delete, print and
 * save-to-file act on the id held in the hidden key column.
 */
#include "AttachmentListForm.h"

#include "AttachmentForm.h"
#include "AttachmentSet.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "PictureBytes.h"
#include "PrinterDialog.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The designed sizes, in pixels of a 96 dpi screen (15 twips each).
constexpr int ImageColumnWidth = 133; // 2000 twips
constexpr int TextColumnWidth = 417;  // 6250 twips
constexpr int NumberColumnWidth = 47; // 700 twips
constexpr int RowHeight = 67;         // 1000 twips
// The preview box; showSelected fits each page into it and keeps the page's proportions.
constexpr QSize PreviewSize(300, 400);

// Hidden and KeyColumn are hidden in the constructor. KeyColumn holds the row's ID_T_Pic, which
// selectedId and rowOf read back. NumberColumn is only a 1-based position and is never used as a
// key.
enum Column { Hidden = 0, ImageColumn = 1, KeyColumn = 2, TextColumn = 3, NumberColumn = 4 };

const QString SaveTitle = QStringLiteral("ذخيره تصوير");

// The format stored bytes are in ("png", "jpeg", ...), empty when unknown.
QByteArray formatOf(const QByteArray &bytes)
{
    // QImageReader::imageFormat reads only the header from the buffer. Empty or unrecognised bytes
    // give an empty result.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer).toLower();
}

// Maps only the three suffixes the save dialog offers. Any other suffix, such as "tif", gives an
// empty result, which saveImageToFile reads as "no usable suffix".
QByteArray formatOfSuffix(const QString &suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("png"))
        return "png";
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg"))
        return "jpeg";
    if (s == QLatin1String("bmp"))
        return "bmp";
    return {};
}

QIcon thumbnailIcon(const QImage &thumbnail)
{
    return QIcon(QPixmap::fromImage(thumbnail));
}

// The page as it is, also in the selected row: the selection's colour would tint it.
class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Clearing State_Selected before the base paint keeps the icon out of its selected mode. Only
    // the image column gets this delegate, so the other cells still show the selection.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

} // namespace

AttachmentListForm::AttachmentListForm(AttachmentSet &set, bool readOnly, QWidget *parent)
    : QDialog(parent), m_set(set), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("frm_D_Peyvast"));
    setWindowTitle(QStringLiteral("الصاق ضمائم نامه"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Five columns, one for each Column value; the hidden ones have empty headers.
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("تصوير"), QString(), QStringLiteral("شرح ضميمه"), QStringLiteral("رديف")});
    m_grid = listGrid(this, m_model);
    m_grid->setColumnHidden(Hidden, true);
    m_grid->setColumnHidden(KeyColumn, true);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setColumnWidth(ImageColumn, ImageColumnWidth);
    m_grid->setColumnWidth(TextColumn, TextColumnWidth);
    m_grid->setColumnWidth(NumberColumn, NumberColumnWidth);
    // Only the description column stretches, so the image and number columns keep their designed
    // widths when the window is resized.
    m_grid->horizontalHeader()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    // The icon size comes from the cache, so the grid shows icons at the size the cache makes
    // them.
    m_grid->setIconSize(ThumbnailCache::size());
    m_grid->setItemDelegateForColumn(ImageColumn, new ThumbnailDelegate(m_grid));
    m_grid->setWordWrap(true);
    // Cells are painted on the Button colour instead of the usual Base colour.
    QPalette gridColours = m_grid->palette();
    gridColours.setColor(QPalette::Base, gridColours.color(QPalette::Button));
    m_grid->setPalette(gridColours);
    // Leaves at least 260 pixels for the description beside the image and number columns.
    m_grid->setMinimumWidth(ImageColumnWidth + NumberColumnWidth + 260);
    // Return and Enter are caught here before the grid uses them; see eventFilter.
    m_grid->installEventFilter(this);

    auto *previewFrame = new QFrame(this);
    previewFrame->setObjectName(QStringLiteral("PicIF_0"));
    previewFrame->setFrameShape(QFrame::StyledPanel);
    m_preview = new QLabel(previewFrame);
    m_preview->setObjectName(QStringLiteral("PicI_0"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFixedSize(PreviewSize);
    auto *frameLayout = new QVBoxLayout(previewFrame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(m_preview);

    QHBoxLayout *buttons =
        commandButtonRow(this, {"cmdNew", "cmdEdit", "cmdDelete", "cmdPrint", "cmdSave", "cmdExit"});
    // The buttons are found again by the names passed to commandButtonRow. findChild gives null
    // for a name that is not a child, so the two lists must stay in step.
    m_cmdNew = findChild<QPushButton *>(QStringLiteral("cmdNew"));
    m_cmdEdit = findChild<QPushButton *>(QStringLiteral("cmdEdit"));
    m_cmdDelete = findChild<QPushButton *>(QStringLiteral("cmdDelete"));
    auto *print = findChild<QPushButton *>(QStringLiteral("cmdPrint"));
    auto *saveImage = findChild<QPushButton *>(QStringLiteral("cmdSave"));
    auto *exit = findChild<QPushButton *>(QStringLiteral("cmdExit"));
    saveImage->setText(QStringLiteral("ذخيره تصوير در..."));
    saveImage->setEnabled(true);
    // No button takes the dialog's default role when it gets focus, so Return does not press
    // whichever button was last focused.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    connect(m_cmdNew, &QPushButton::clicked, this, &AttachmentListForm::addAttachment);
    connect(m_cmdEdit, &QPushButton::clicked, this, &AttachmentListForm::editAttachment);
    connect(m_cmdDelete, &QPushButton::clicked, this, &AttachmentListForm::deleteAttachment);
    connect(print, &QPushButton::clicked, this, &AttachmentListForm::printAttachment);
    connect(saveImage, &QPushButton::clicked, this, &AttachmentListForm::saveImageToFile);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &AttachmentListForm::editAttachment);
    // Read-only disables only the commands that change the set; print and save-to-file stay
    // available.
    if (m_readOnly)
        for (QPushButton *b : {m_cmdNew, m_cmdEdit, m_cmdDelete})
            b->setEnabled(false);

    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addWidget(previewFrame, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    // At least 980 pixels wide, wider when the layout asks for more. For example, a sizeHint width
    // of 1040 gives 1040.
    resize(std::max(980, sizeHint().width()), 500);

    installFormKeys(this);
    setCancelRole(this, exit);
    applySkin(this, Session::skin);

    // Connected before fill, so a thumbnail finished during fill is not missed.
    connect(&m_set.thumbnails(), &ThumbnailCache::made, this, &AttachmentListForm::thumbnailMade);
    fill(0);
    // Connected only after the first fill. fill blocks selection signals in any case and calls
    // showSelected itself.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AttachmentListForm::showSelected);
}

AttachmentListForm::~AttachmentListForm() = default;

int AttachmentListForm::attachmentCount() const
{
    return m_model->rowCount();
}

qint64 AttachmentListForm::selectedId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return 0;
    // Reads the key column of the current row, whichever column holds the current index.
    return m_model->index(current.row(), KeyColumn).data(Qt::DisplayRole).toLongLong();
}

int AttachmentListForm::rowOf(qint64 id) const
{
    // Linear search. It returns -1 for an id that is not listed, such as 0 or a deleted row.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->index(row, KeyColumn).data(Qt::DisplayRole).toLongLong() == id)
            return row;
    return -1;
}

bool AttachmentListForm::event(QEvent *event)
{
    // Session::activeForm is set again on every activation; AttachmentSet::renew passes it to its
    // log entry.
    if (event->type() == QEvent::WindowActivate)
        Session::activeForm = this;
    return QDialog::event(event);
}

bool AttachmentListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // With rows present, Return edits the current one. With none, it moves focus to New
            // when New is enabled. In both cases the key is consumed.
            if (attachmentCount() > 0)
                editAttachment();
            else if (m_cmdNew->isEnabled())
                m_cmdNew->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AttachmentListForm::fill(qint64 selectId)
{
    // Ids from the previous fill are no longer shown, so a late thumbnail for one of them must not
    // hold back thumbnailsFinished.
    m_waiting.clear();
    // Kept before the rows are cleared, so the same position can be selected again afterwards.
    const int previousRow = m_grid->currentIndex().row();
    // Blocks currentRowChanged while rows are removed and added, so showSelected runs once at the
    // end instead of once per intermediate row.
    const QSignalBlocker quiet(m_grid->selectionModel());
    m_model->removeRows(0, m_model->rowCount());
    const QList<AttachmentRow> rows = m_set.rows();
    // Thumbnails kept with the rows are on hand before the rows are shown; the others are made
    // meanwhile and shown as they come, the list usable all the while.
    QList<qint64> ids;
    for (const AttachmentRow &row : rows)
        ids << row.id;
    m_set.thumbnails().request(ids);
    QFont bold = font();
    bold.setBold(true);
    int number = 0;
    for (const AttachmentRow &row : rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < 5; ++c)
            items << new QStandardItem;
        items[KeyColumn]->setData(row.id, Qt::DisplayRole);
        items[TextColumn]->setText(row.description);
        // Numbers count from 1 in the order rows returns them, which is ascending ID_T_Pic.
        items[NumberColumn]->setData(++number, Qt::DisplayRole);
        items[NumberColumn]->setBackground(QColor(200, 200, 200));
        items[NumberColumn]->setTextAlignment(Qt::AlignCenter);
        items[NumberColumn]->setFont(bold);
        // A row the cache already has, but whose thumbnail is null, shows no image and is not
        // waited for.
        if (m_set.thumbnails().has(row.id)) {
            const QImage thumbnail = m_set.thumbnails().thumbnail(row.id);
            if (!thumbnail.isNull())
                items[ImageColumn]->setData(thumbnailIcon(thumbnail), Qt::DecorationRole);
        } else {
            m_waiting.insert(row.id);
        }
        m_model->appendRow(items);
    }

    // Selects the row of selectId when it is listed. Otherwise the previous position is clamped
    // into range: after deleting the last of five rows, previousRow 4 becomes 3.
    int row = rowOf(selectId);
    if (row < 0 && m_model->rowCount() > 0)
        row = qBound(0, previousRow, m_model->rowCount() - 1);
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, TextColumn));
    // Called directly because the selection signals are blocked above.
    showSelected();
    // When every thumbnail was already on hand, the signal is emitted at once, still inside fill.
    if (m_waiting.isEmpty())
        emit thumbnailsFinished();
}

void AttachmentListForm::thumbnailMade(qint64 id)
{
    // A row may no longer be listed (row -1); m_waiting is still updated so the finished signal is
    // not lost. A null thumbnail clears the cell's icon.
    const int row = rowOf(id);
    const QImage thumbnail = m_set.thumbnails().thumbnail(id);
    if (row >= 0)
        m_model->item(row, ImageColumn)
            ->setData(thumbnail.isNull() ? QVariant() : QVariant(thumbnailIcon(thumbnail)),
                      Qt::DecorationRole);
    if (m_waiting.remove(id) && m_waiting.isEmpty())
        emit thumbnailsFinished();
}

void AttachmentListForm::showSelected()
{
    const qint64 id = selectedId();
    // Each call takes a new token. A decode that finishes after a later selection sees a different
    // token and is dropped, so a slower, older page never replaces a newer one.
    const quint64 token = ++m_previewToken;
    m_previewImage = QImage();
    m_preview->clear();
    QByteArray bytes;
    // No selection, or bytes that cannot be read, leave the preview empty and previewImage null.
    if (id <= 0 || !m_set.readBytes(id, bytes))
        return;
    // A page takes tens of milliseconds to decode: the list answers the keys meanwhile.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, token] {
        // The watcher is freed on both paths, including when the result is dropped.
        watcher->deleteLater();
        if (token != m_previewToken)
            return;
        m_previewImage = watcher->result();
        if (!m_previewImage.isNull())
            m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
    });
    // The whole page in the box, in its own proportions.
    watcher->setFuture(
        QtConcurrent::run([bytes, box = m_preview->size()] { return pictureThumbnail(bytes, box); }));
}

void AttachmentListForm::openAttachment(qint64 id)
{
    // The form lives on the stack, so wasSaved and lastSavedId are read after showForm returns and
    // before the form goes away.
    AttachmentForm form(m_set, id, this);
    showForm(&form, true, false);
    if (form.wasSaved()) {
        // Selects the row the last save wrote, falling back to the id the form was opened with.
        // For a new attachment with lastSavedId 0 that id is 0, so the previous position is kept.
        fill(form.lastSavedId() > 0 ? form.lastSavedId() : id);
        emit dataChanged();
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

void AttachmentListForm::addAttachment()
{
    if (m_readOnly || !canAdd())
        return;
    openAttachment(0);
}

void AttachmentListForm::editAttachment()
{
    if (m_readOnly || attachmentCount() == 0)
        return;
    m_cmdEdit->setFocus(Qt::OtherFocusReason);
    const qint64 id = selectedId();
    if (!canEdit() || id <= 0)
        return;
    openAttachment(id);
}

void AttachmentListForm::deleteAttachment()
{
    if (m_readOnly)
        return;
    const qint64 id = selectedId();
    if (id <= 0) {
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!canDelete())
        return;
    // The description is read from the current row for the confirmation text.
    const QString description = m_model->index(m_grid->currentIndex().row(), TextColumn).data().toString();
    if (messageBox(QStringLiteral("آيا مايل به حذف ") + description + QStringLiteral(" هستيد؟"), 3,
                   windowTitle()) != 6)
        return;
    // Refilled with 0, so the row now at the deleted one's position (clamped) becomes current.
    if (m_set.remove(id)) {
        fill(0);
        emit dataChanged();
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

void AttachmentListForm::printAttachment()
{
    if (!canReport())
        return;
    const qint64 id = selectedId();
    if (id <= 0) {
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QImage image = m_set.image(id);
    if (image.isNull())
        return;
    QString title = windowTitle();
    if (!askPrinter(this, title))
        return;
    QPrinter &printer = currentPrinter();
    printer.setDocName(title);
    BusyPointer busy;
    QPainter painter;
    if (!painter.begin(&printer)) {
        messageBox(QStringLiteral("چاپ انجام نشد؛ لطفا چاپگر يا محل ذخيره پرونده را بررسي نمائيد"), 1);
        return;
    }
    // Half a centimetre from the paper's left and top edges, at the picture's own size; a page
    // larger than the paper (less the same margin on the other sides) is scaled down to fit.
    const qreal dpi = printer.resolution();
    // Half a centimetre in device pixels: at 600 dpi, 0.5 / 2.54 × 600 ≈ 118 pixels.
    const qreal margin = 0.5 / 2.54 * dpi;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // A picture's dots per metre are converted to dots per inch; 0 or less counts as 96. For
    // example, 3780 dots/m is 96 dpi, so a picture 960 pixels wide prints 10 inches, or 6000
    // pixels at 600 dpi.
    const auto dotsPerInch = [](int dotsPerMeter) { return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0; };
    QSizeF size(image.width() / dotsPerInch(image.dotsPerMeterX()) * dpi,
                image.height() / dotsPerInch(image.dotsPerMeterY()) * dpi);
    // The picture is scaled down only when it is larger than the paper minus a margin on each
    // side, keeping its aspect ratio. It is never enlarged.
    const QSizeF room(paper.width() - 2 * margin, paper.height() - 2 * margin);
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    // The painter's origin is the page rectangle's corner. Subtracting the page's offset inside
    // the paper places the picture a margin from the paper's own edge.
    const QPointF origin(margin - (page.left() - paper.left()), margin - (page.top() - paper.top()));
    painter.drawImage(QRectF(origin, size), image);
    painter.end();
}

void AttachmentListForm::saveImageToFile()
{
    if (!canReport())
        return;
    const qint64 id = selectedId();
    if (id <= 0) {
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    QByteArray bytes;
    if (!m_set.readBytes(id, bytes))
        return;
    const QImage image = pictureFromBytes(bytes);
    if (image.isNull())
        return;
    // The user's Pictures folder, or the home folder when that is unknown or missing.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QStringList filters{QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)"),
                              QStringLiteral("BMP (*.bmp)")};
    QString chosenFilter = filters.first();
    QString path = QFileDialog::getSaveFileName(
        this, SaveTitle, QDir(folder).filePath(QString::number(id) + QStringLiteral(".png")),
        filters.join(QStringLiteral(";;")), &chosenFilter);
    if (path.isEmpty())
        return;
    // A name without a known suffix gets the chosen filter's suffix: "scan" with the JPEG filter
    // becomes "scan.jpg". A filter that is not found (index -1) falls back to PNG.
    if (formatOfSuffix(QFileInfo(path).suffix()).isEmpty()) {
        const int filter = std::max(0, int(filters.indexOf(chosenFilter)));
        path +=
            QStringList{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".bmp")}.at(filter);
    }
    QString message;
    bool written = false;
    // Stored bytes already in the chosen format are written as they are: nothing re-encoded.
    if (formatOf(bytes) == formatOfSuffix(QFileInfo(path).suffix())) {
        written = writeAttachmentFile(path, bytes, &message);
        if (!written)
            message = QStringLiteral("تصوير در فايل \"%1\" ذخيره نشد").arg(QFileInfo(path).fileName());
    } else {
        written = writePictureFile(image, path, message);
    }
    if (!written) {
        messageBox(message, 1, SaveTitle);
        return;
    }
    messageBox(QStringLiteral("ذخيره تصوير با موفقيت انجام شد"), 0, SaveTitle);
}
