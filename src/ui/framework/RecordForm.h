#pragma once
// Base of the data windows. A window builds its controls with the recognised objectNames
// (FormFramework.h), calls wireStandardButtons() and overrides loadRecord / saveRecord / reloadList; the
// standard commands, their order and the keys come from here.

#include "SqlCondition.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QTableView;

class RecordForm : public QDialog
{
    Q_OBJECT

public:
    explicit RecordForm(QWidget *parent = nullptr);

    // The code of the record shown; 0 while a new record is being entered.
    qint64 code() const { return m_code; }
    void setCode(qint64 code) { m_code = code; }

    // The code New proposed in TxT_0, 0 when it proposed none. A save whose TxT_0 still holds it
    // saves a code nobody typed: insertWithProposedKey (ProposedKey.h) may move it on when
    // another workstation took it meanwhile; a code the user typed is theirs.
    qint64 proposedCode() const { return m_proposedCode; }

    // Whether the form is in the edit state (cmdSave enabled).
    bool isEditing() const;

    // Asked before Cancel (or Esc) throws typed values away.
    static const QString UnsavedChangesQuestion;

    // The standard commands, as their buttons run them.
    void startNew();
    void startEdit();
    void save();
    void cancelEdit();
    void deleteRecord();
    void exitForm();

    // Opens the form on a record handed over (above 0: that record, editing), otherwise
    // New; list forms (with a grid) run reloadList instead.
    void openOnRecord(qint64 handedOverCode);

protected:
    // Reads the record with `code` into the controls.
    virtual bool loadRecord(qint64 code);
    // Writes the controls into the record (a new row when none exists); true on success.
    // The base then returns to the browse state.
    virtual bool saveRecord(qint64 code);
    // Empties the fields, fills the grid and loads its first row.
    virtual void reloadList();
    // The required-field checks before saveRecord; false stops the save (already reported).
    virtual bool checkInput();
    // Proposes the next free code in TxT_0 (and any other numbered field) for New.
    virtual void proposeCodes();
    // After a successful save (browse state again): forms that a browser opened tell it to refill.
    virtual void afterSave() {}

    // Table and key column behind New's proposal and Delete's statement (plain names, checked
    // where they are used). `scope` narrows both to the form's own rows (the detail rows of one
    // template: ID_D_Word = 4): the next code is proposed, and a code deleted, among them only.
    void setRecordTable(const QString &table, const QString &keyColumn, const QString &deleteName = QString(),
                        const SqlConditions &scope = {});
    QString recordTable() const { return m_table; }
    QString keyColumn() const { return m_keyColumn; }
    SqlConditions recordScope() const { return m_scope; }
    // The text the delete question names (default: the code).
    virtual QString deleteName() const;

    // Connects cmdNew ... cmdExit (those present) to the commands, installs the keys and
    // the highlight of the TxT boxes (bold when asked), and makes cmdExit the cancel button.
    void wireStandardButtons(bool boldTextBoxes = false);

    // Enter moves through `fields` in this order; when `needText` a text box moves on only
    // when it is not empty; the last field moves to cmdSave.
    void setEnterOrder(const QList<QWidget *> &fields, bool needText = true);

    // The grid MSH, when the form has one, and its number of data rows.
    QTableView *grid() const;
    int gridRowCount() const;
    // The grid column holding the record code: 1 on list forms whose first column is the
    // row number, 0 on grids filled by fillGrid.
    void setGridKeyColumn(int column) { m_gridKeyColumn = column; }
    // The code of a grid row / of the current row (0 when none).
    qint64 gridCode(int row) const;
    qint64 currentGridCode() const;
    // Makes the first row current and loads it (code 0 when the grid is empty).
    void loadFirstRow();
    // Makes the row holding `code` current and loads it, when it has been fetched.
    void selectGridCode(qint64 code);

    // Grid row changes load that row (list forms).
    void followGrid();

    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *event) override;

private:
    qint64 m_code = 0;
    qint64 m_proposedCode = 0;
    QString m_table;
    QString m_keyColumn;
    SqlConditions m_scope;
    QString m_deleteName;
    int m_gridKeyColumn = 1;
    QStringList m_valuesAtEdit; // the fields when New or Edit began
};
