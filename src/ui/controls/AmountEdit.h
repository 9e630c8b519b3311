#pragma once
// An amount of money typed as digits and shown with its digits grouped; "+" multiplies what
// was typed by 1000 and "-" by 100. It also gives the amount in Persian words. Forms name it
// Z_Price_0, Z_Price_1 ...; its box is TxT_0. Like the form's other data fields it starts
// disabled: the form enables it for editing.

#include <QColor>
#include <QFont>
#include <QVariant>
#include <QWidget>

class QLineEdit;

// Empty for a null value or one whose numeric value is 0; otherwise the whole number grouped
// by three digits from the right with `separator`, without leading zeros or decimals.
// A text is read by its digits ("1,234" is 1234).
QString groupDigits(const QVariant &value, const QString &separator);

class AmountEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText NOTIFY Change)
    // The input check reads a control's "text".
    Q_PROPERTY(QString text READ text STORED false)
    Q_PROPERTY(double price READ price WRITE setPrice)
    Q_PROPERTY(QString words READ words)
    Q_PROPERTY(QString separator READ separator WRITE setSeparator)
    Q_PROPERTY(bool entryRequired READ entryRequired WRITE setEntryRequired)
    Q_PROPERTY(bool locked READ locked WRITE setLocked)
    Q_PROPERTY(int selLength READ selLength WRITE setSelLength)
    Q_PROPERTY(QString ToolTipText READ toolTipText WRITE setToolTipText)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(QFont Font READ boxFont WRITE setBoxFont)

public:
    explicit AmountEdit(QWidget *parent = nullptr);

    // The box as shown: grouped while the field is not being edited.
    QString text() const;
    void setText(const QString &text);
    // The amount; writing shows it grouped with SP_CHR (empty for 0).
    double price() const { return m_amount; }
    void setPrice(double value);
    // The absolute value of the amount in Persian words, as amounts of money are written.
    QString words();
    QString separator() const { return m_separator; }
    void setSeparator(const QString &separator) { m_separator = separator; }
    // Set: Enter on an empty or zero amount does not move on ("وارد كردن اجباري عدد").
    bool entryRequired() const { return m_entryRequired; }
    void setEntryRequired(bool required) { m_entryRequired = required; }
    bool locked() const;
    void setLocked(bool locked);
    int selLength() const;
    void setSelLength(int length);
    QString toolTipText() const;
    void setToolTipText(const QString &text);
    QColor backColor() const;
    void setBackColor(const QColor &color);
    QColor foreColor() const;
    void setForeColor(const QColor &color);
    QFont boxFont() const;
    void setBoxFont(const QFont &font);

    QLineEdit *box() const { return m_box; }

    // The most digits an amount may have; more are refused with TooLargeMessage, never cut.
    static constexpr int MaxDigits = 12;
    static const QString TooLargeMessage;

signals:
    void KeyDown(int key, Qt::KeyboardModifiers shift);
    // Every character typed, before the field acts on it; a directly connected host may
    // change it or drop it (0).
    void KeyPress(int &keyAscii);
    void KeyUp(int key, Qt::KeyboardModifiers shift);
    void Click();
    // After every change of the box's text, typed or set.
    void Change();
    void DblClick();
    // Enter with an amount (or with any amount when entry is not required).
    void entryDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPressed(QKeyEvent *event);
    // Puts `digits` in place of the selection when the amount then still fits.
    bool insertDigits(const QString &digits);
    void refuseTooLarge();
    void typeCharacter(int keyAscii);
    void textChanged(const QString &text);

    QLineEdit *m_box;
    double m_amount = 0;
    QString m_separator = QStringLiteral(",");
    QString m_words;
    bool m_entryRequired = true;
    bool m_settingPrice = false;
    bool m_editing = false;
    QString m_lastText; // restored when an edit would make the amount too large
};
