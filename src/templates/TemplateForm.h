#pragma once
// The template window frm_D_Word: a letter template (its code, title, Word file and remark) and
// its bookmark list, which says for each bookmark of the file which field of an outgoing
// letter goes there, before or after it, followed by which fixed text. The bookmark commands
// change only the list; Save stores the template and the list together.

#include "RecordForm.h"
#include "TemplateStore.h"

#include <QList>

class QLineEdit;
class QPushButton;
class QStandardItemModel;

class TemplateForm : public RecordForm
{
    Q_OBJECT

public:
    explicit TemplateForm(QWidget *parent = nullptr);

    // Opens on template `code` ready for editing, or on a new template when 0. False (said)
    // when that template is not there.
    bool openTemplate(qint64 code);
    // Whether a save succeeded since the window opened (a list of templates refills).
    bool dataChanged() const { return m_dataChanged; }

    // The bookmark list as it stands (what Save would store).
    QList<BookmarkRow> bookmarkRows() const { return m_rows; }

    // The bookmark commands, as their buttons run them.
    void newBookmark();
    void editBookmark();
    void deleteBookmark();
    // "...": a Word file chosen anywhere is copied into the Template folder.
    void chooseTemplateFile();

    // The bookmark names the dialog offers: those of the file named in the form, and why there
    // are none when there are none.
    QStringList templateBookmarkNames(QString *note) const;

protected:
    bool loadRecord(qint64 code) override;
    bool saveRecord(qint64 code) override;
    void reloadList() override;
    bool checkInput() override;
    void proposeCodes() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRows();
    void putRow(const BookmarkRow &row, bool replaces);
    void openBookmarkDialog(const BookmarkRow *editing);
    void cancelTemplate();
    void rememberValues();
    int currentRow() const;

    QList<QLineEdit *> m_txt;
    QStandardItemModel *m_model;
    QList<BookmarkRow> m_rows;
    QString m_proposedCode;
    bool m_dataChanged = false;
    QStringList m_valuesAtEdit;
    QList<BookmarkRow> m_rowsAtEdit;
    QString m_lastFolder;
};

// Opens the template window modally over `parent`, after the rights check of frm_D_Word: on
// template `code`, or on a new one when 0. True when something was saved.
bool openTemplateWindow(qint64 code, QWidget *parent);
