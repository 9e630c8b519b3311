#pragma once
// A postal address: a region and a street within it, each by code with its title and list
// button, and a free text for the rest. No window of this program places it; the framework
// still clears and flips it. Parts, from the right: Label_0 ":منطقه", TxT_0, TxTHesab_0,
// CmdFindB_0, Label_1 ":خيابان", TxT_1, TxTHesab_1, CmdFindB_1, TxT_2.

#include <QFrame>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;

class AddressField : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QVariant id READ id WRITE setId)
    Q_PROPERTY(QString Text READ text)
    Q_PROPERTY(QString text READ text STORED false)
    Q_PROPERTY(QString freeText READ freeText WRITE setFreeText)
    Q_PROPERTY(QString connectionName READ connectionName WRITE setConnectionName)
    Q_PROPERTY(QFont Font READ titleFont WRITE setTitleFont)
    Q_PROPERTY(int BorderStyle READ borderStyle WRITE setBorderStyle)

public:
    explicit AddressField(QWidget *parent = nullptr);

    // Read: the street row's ID_AKx, or Empty when no street title is shown. Write: a null
    // or empty value clears the field; an ID_AKx fills both codes from that row.
    QVariant id() const;
    void setId(const QVariant &streetRow);
    // Empty without a street title; otherwise "region - street", and " - free text" after it.
    QString text() const;
    QString freeText() const;
    void setFreeText(const QString &text);
    QString connectionName() const { return m_con; }
    void setConnectionName(const QString &name) { m_con = name; }
    QFont titleFont() const;
    void setTitleFont(const QFont &font);
    int borderStyle() const;
    void setBorderStyle(int style);

    // Empties all five boxes.
    Q_INVOKABLE void clear();

    // 0 region, 1 street.
    void openList(int line);
    void lookUp(int line);

    QLineEdit *box(int index) const { return m_boxes[index]; }
    QLineEdit *titleBox(int line) const { return m_titles[line]; }
    QPushButton *listButton(int line) const { return m_buttons[line]; }

signals:
    // Enter in the free-text box.
    void entryDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool connected() const;
    bool handleKey(int index, int key, Qt::KeyboardModifiers modifiers);
    void focusBox(int index);

    QLineEdit *m_boxes[3];
    QLineEdit *m_titles[2];
    QPushButton *m_buttons[2];
    QLabel *m_labels[2];
    QString m_con = QStringLiteral("CON");
};
