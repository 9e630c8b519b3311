#pragma once
// What TableLookupField and RecordLookupField share: a code the user types, the title looked up beside it and
// a
// "..." button for the list. From the right: caption, code box, title box, button.
// The parts carry the names the forms know: Label1, TxT_0, TxTHesab, CmdFindB_0.

#include <QFrame>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;

class LookupField : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName)
    Q_PROPERTY(QString keyColumn READ keyColumn WRITE setKeyColumn)
    Q_PROPERTY(QString titleColumn READ titleColumn WRITE setTitleColumn)
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(QString Text READ text WRITE setText)
    // The input check reads a control's "text": for a lookup field that is its title.
    Q_PROPERTY(QString text READ text STORED false)
    Q_PROPERTY(QFont Font READ titleFont WRITE setTitleFont)
    Q_PROPERTY(int BorderStyle READ borderStyle WRITE setBorderStyle)

public:
    QString caption() const;
    void setCaption(const QString &caption);
    QString tableName() const { return m_table; }
    void setTableName(const QString &name) { m_table = name; }
    QString keyColumn() const { return m_keyColumn; }
    void setKeyColumn(const QString &name) { m_keyColumn = name; }
    QString titleColumn() const { return m_titleColumn; }
    void setTitleColumn(const QString &name) { m_titleColumn = name; }

    // The code box as it stands; writing puts the code in and looks it up.
    QString id() const;
    void setId(const QString &code);
    // The title box; writing sets it without a lookup.
    QString text() const;
    void setText(const QString &title);

    QFont titleFont() const;
    void setTitleFont(const QFont &font);
    int borderStyle() const;
    void setBorderStyle(int style);

    // Empties the code box and the title box.
    Q_INVOKABLE void clear();

    // The list, as the "..." button opens it.
    void openList();
    // Looks the code box up now, as leaving it does.
    void lookUp();

    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *titleBox() const { return m_title; }
    QPushButton *listButton() const { return m_button; }
    QLabel *captionLabel() const { return m_caption; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Enter in a code box that is not empty, and after a pick from the list.
    void entryDone();

protected:
    explicit LookupField(QWidget *parent);

    // The title of `code` (> 0), Empty when there is none.
    virtual QVariant findTitle(qint64 code) const = 0;
    // Shows the list; returns the code picked, or 0 when none was.
    virtual qint64 showList() = 0;
    // The caption without its colon, as the list window names the values.
    QString listCaption() const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool handleKey(QWidget *part, int key, Qt::KeyboardModifiers modifiers);
    void relayout();

    QLabel *m_caption;
    QString m_captionText = QStringLiteral(":كد پروژه");
    QLineEdit *m_code;
    QLineEdit *m_title;
    QPushButton *m_button;
    QString m_table;
    QString m_keyColumn;
    QString m_titleColumn;
};

// The numeric value of a code as the fields read it: leading digits of any kind, 0 for none.
qint64 codeValue(const QString &text);
