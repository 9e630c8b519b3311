#pragma once
// The bookmark dialog frm_D_Word_S: one row of a template's bookmark list. The names of the
// template file's bookmarks are offered in a list, and any name can be typed. Each Save hands
// the row to the template window and empties the dialog for the next one; the first Save of a
// dialog opened on a row replaces that row, the later ones add rows.

#include "TemplateStore.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class BookmarkDialog : public QDialog
{
    Q_OBJECT

public:
    // `names`: the bookmarks found in the template file; `namesNote` says why there are none
    // (shown under the list when it is not empty). `put` receives each saved row, and whether
    // it replaces the row the dialog was opened on.
    BookmarkDialog(const QStringList &names, const QString &namesNote,
                   std::function<void(const BookmarkRow &row, bool replaces)> put, QWidget *parent = nullptr);

    // Opens on `row` for editing it.
    void editRow(const BookmarkRow &row);
    bool isEditingRow() const { return m_editing; }

    void save();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_names;
    QLineEdit *m_bookmark;  // TxT_0, the list's own box
    QComboBox *m_position;  // Combox_0
    QComboBox *m_field;     // Combox_1
    QPlainTextEdit *m_text; // TxT_1
    std::function<void(const BookmarkRow &, bool)> m_put;
    bool m_editing = false;
};
