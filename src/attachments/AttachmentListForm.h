#pragma once
// The attachment list frm_D_Peyvast ("الصاق ضمائم نامه"): the rows of a letter form's attachment
// set with a thumbnail of each picture and a preview of the selected one; new, edit and delete
// through the one-attachment window, print, and save the picture to a PNG, JPEG or BMP file.
// Read-only while the letter form browses: nothing would be kept of a change made then.
// Thumbnails are those the rows keep, read at once; a row without one (older data) has it made
// off the interface thread and kept. The preview is decoded off it too.

#include <QDialog>
#include <QImage>
#include <QSet>

class AttachmentSet;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

class AttachmentListForm : public QDialog
{
    Q_OBJECT

public:
    AttachmentListForm(AttachmentSet &set, bool readOnly, QWidget *parent = nullptr);
    ~AttachmentListForm() override;

    // Rows of the list (the set's rows).
    int attachmentCount() const;
    // ID_T_Pic of the current row; 0 when none.
    qint64 selectedId() const;
    // Whether every row that has a picture shows its thumbnail.
    bool thumbnailsReady() const { return m_waiting.isEmpty(); }
    // The picture the preview shows, fitted to its box (null without one, or while it is read).
    QImage previewImage() const { return m_previewImage; }

    // The commands, as their buttons run them.
    void addAttachment();
    void editAttachment();
    void deleteAttachment();
    void printAttachment();
    void saveImageToFile();

signals:
    // A row was added, changed or deleted: the letter form's count changed or may have.
    void dataChanged();
    // Every thumbnail of the list is shown.
    void thumbnailsFinished();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(qint64 selectId);
    void showSelected();
    void thumbnailMade(qint64 id);
    void openAttachment(qint64 id);
    int rowOf(qint64 id) const;

    AttachmentSet &m_set;
    bool m_readOnly;
    QStandardItemModel *m_model;
    QTableView *m_grid;
    QLabel *m_preview;
    QPushButton *m_cmdNew;
    QPushButton *m_cmdEdit;
    QPushButton *m_cmdDelete;
    QImage m_previewImage;
    QSet<qint64> m_waiting; // rows whose thumbnails are not shown yet
    quint64 m_previewToken = 0;
};
