#pragma once
// The record browser frm_Z_SH: the list of incoming letters, outgoing letters, correspondents
// or letter templates, searched with up to two conditions, where records are opened, deleted,
// archived and re-activated; in picker use it hands the chosen code back.

#include "BrowserQuery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

// The template window belongs to the templates: it registers itself here. `code` 0 is a new
// template; true when it saved something.
using TemplateFormOpener = bool (*)(qint64 code, QWidget *parent);
void setTemplateFormOpener(TemplateFormOpener opener);
// Making the letter `letterCode` as a document from the template `templateCode` (the print
// command of the outgoing letters' browser, through the templates' browser).
using LetterDocumentMaker = void (*)(qint64 letterCode, qint64 templateCode, QWidget *parent);
void setLetterDocumentMaker(LetterDocumentMaker maker);

class RecordBrowser : public QDialog
{
    Q_OBJECT

public:
    // kind 1 incoming, 2 outgoing, 3 correspondents, 4 templates. `selectable` shows the
    // choose button; `showSave` the save button. `printLetter` (templates only): the outgoing
    // letter that the print command makes a document of.
    RecordBrowser(int kind, bool selectable, bool showSave, qint64 printLetter = 0,
                  QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    // The key of the current row; 0 when none is current.
    qint64 selectedCode() const { return m_selected; }
    // What the choose button handed back (0: nothing chosen).
    qint64 chosenCode() const { return m_chosen; }

    // Fills the list again (SMA), keeping the row that was current where it can.
    void refill();
    // Runs the search of the two condition rows.
    void search();
    // Orders the list by the grid column `column`, as clicking its title does: the same
    // column again turns the order round; the row number returns to the key order.
    void orderBy(int column);

    // The commands, as their buttons run them.
    void choose();
    void newRecord();
    void editRecord();
    void deleteRecord();
    void setArchiveState(int state); // 2 archive, 1 re-activate
    void print();
    void previewList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool archivedListed() const;
    bool hasRows() const;
    QString rowName(int fromEnd) const;
    bool deleteLetter(qint64 code);
    bool openRecordForm(qint64 code);
    void updateButtons();
    void applyColumnWidths();
    void sizeSearchRow();
    int keyColumn() const;
    void focusGrid();

    int m_kind;
    qint64 m_printLetter;
    qint64 m_selected = 0;
    qint64 m_chosen = 0;
    bool m_fieldsListed = false;
    BrowserOrder m_order;
    bool m_reordered = false; // the next refill starts at the first row
    QComboBox *m_field0;
    QComboBox *m_field1;
    QComboBox *m_connector;
    QLineEdit *m_text0;
    QLineEdit *m_text1;
    QCheckBox *m_archived;
    QTableView *m_grid;
    QPushButton *m_cmdFind;
    QPushButton *m_cmdNew;
    QPushButton *m_cmdEdit;
    QPushButton *m_cmdDelete;
    QPushButton *m_cmdBGN;
    QPushButton *m_cmdActive;
    QPushButton *m_cmdPrint;
    QPushButton *m_cmdSelect;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdExit;
    QPushButton *m_cmdGridPrint;
    // The search in force: set by search(), used by every refill.
    int m_searchField0 = -1;
    int m_searchField1 = -1;
    int m_searchConnector = 0;
    QString m_searchText0;
    QString m_searchText1;
};

// Opens the browser of `kind` modally over the active window: the chosen code as text when
// `selectable` and a row was chosen, otherwise empty. The program installs it as the
// framework's browser opener (installRecordBrowser).
QString openRecordBrowser(int kind, bool selectable, bool showSave);
void installRecordBrowser();
