#pragma once
// The incoming-letter window frm_D_Varede and the outgoing-letter window frm_D_Sadere: one
// class, told apart by LetterDefinition. A clerk registers a letter here many times a day, so
// everything is reachable by Enter, F4 and the Ctrl keys.

#include "LetterDefinition.h"
#include "LetterStore.h"
#include "RecordForm.h"

#include <QList>
#include <memory>

class AttachmentSet;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordLookupField;
class SolarDateEdit;
class TableLookupField;

class LetterForm : public RecordForm
{
    Q_OBJECT

public:
    // kind 1 incoming, 2 outgoing.
    explicit LetterForm(int kind, QWidget *parent = nullptr);
    ~LetterForm() override;

    const LetterDefinition &definition() const { return m_def; }
    // Whether a save succeeded since the window opened (the browser refills its list).
    bool dataChanged() const { return m_dataChanged; }
    // The caption of cmdPeyvast now.
    QString attachmentButtonText() const;
    int attachmentCount() const;
    AttachmentSet &attachments();
    // Loads the letter `code` ready for editing; false (said) when it is gone or its
    // attachments could not be read.
    bool openLetter(qint64 code);

signals:
    void letterSaved(qint64 code);

protected:
    bool loadRecord(qint64 code) override;
    bool saveRecord(qint64 code) override;
    bool checkInput() override;
    void proposeCodes() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void readExtraCaptions();
    void afterCancel();
    void openAttachments();
    void refreshAttachmentCount();
    bool confirmDates();
    QVariantMap formValues() const;
    void showRow(const QVariantMap &row);
    QString boxText(int box) const;

    const LetterDefinition &m_def;
    QList<QWidget *> m_txt; // TxT_0 ... TxT_9 (QLineEdit or QPlainTextEdit)
    SolarDateEdit *m_letterDate = nullptr;
    SolarDateEdit *m_receivedDate = nullptr; // incoming only
    RecordLookupField *m_correspondent = nullptr;
    QList<TableLookupField *> m_lookups; // Z_Select_0 ... (the extra list last)
    QLabel *m_extraLabel1 = nullptr;
    QLabel *m_extraLabel2 = nullptr;
    QPushButton *m_cmdPeyvast = nullptr;
    // What New proposed, to tell a kept proposal from a typed value.
    QString m_proposedCode;
    QString m_proposedRegistry;
    bool m_dataChanged = false;
    // The form's temporary attachment set: what the attachment list edits and a save writes.
    std::unique_ptr<AttachmentSet> m_attachments;
};

// Opens the letter window of `kind` modally over `parent`: `code` above 0 opens that letter
// ready for editing, otherwise a new one. A letter that is no longer there is said so and no
// window opens. True when a letter was saved (the caller refreshes its list).
bool showLetterWindow(int kind, qint64 code, QWidget *parent, bool checkRights = true);
