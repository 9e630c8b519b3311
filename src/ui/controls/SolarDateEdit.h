#pragma once
// The date field: year, month and day boxes that always stand in that order from the left,
// even in a right-to-left window, because the date text reads that way. Forms give it its
// objectName (Z_Date_0, Z_Date_1, ...).

#include <QColor>
#include <QWidget>

class DateBox;
class QLabel;
class QLineEdit;

class SolarDateEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText NOTIFY Change)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(bool RightToLeft READ rightToLeft WRITE setRightToLeft)

public:
    explicit SolarDateEdit(QWidget *parent = nullptr);

    // yyyy/mm/dd exactly as the boxes stand. Writing corrects what is out of range: a month
    // above 12 becomes 12, below 1 becomes 01; a day above 31 or of 00 becomes 01; a year
    // below the accepted range becomes the current year.
    QString text() const;
    void setText(const QString &date);

    QColor backColor() const;
    void setBackColor(const QColor &color);
    QColor foreColor() const;
    void setForeColor(const QColor &color);
    bool rightToLeft() const;
    void setRightToLeft(bool on);

    // 0 year, 1 month, 2 day.
    QLineEdit *box(int index) const;
    bool fieldHasFocus() const { return m_hasFocus; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every key pressed in a box, as received.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Every character typed in a box after the digit filter (a refused one arrives as 0);
    // a directly connected host may change it.
    void KeyPress(int &keyAscii);
    // After every change of a box's text, typed or set.
    void Change();
    // Enter in the day box: the form moves on to its next field.
    void entryDone();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class DateBox;
    void boxEnter(DateBox *box);
    void boxEntered(DateBox *box);
    void boxLeft(DateBox *box);
    // What the clerk types into the year box after entering it: a digit, or any other edit
    // (which makes the box's own text the one to complete).
    void yearDigitTyped(QChar digit);
    void yearEdited();
    // A day beyond its month's length becomes the month's last day.
    void keepDayInMonth();
    void stepBox(DateBox *box, int step);
    QList<QWidget *> boxes() const;
    void boxChanged(DateBox *box);
    void focusBox(int index);
    void relayout();
    int frameWidth() const;

    DateBox *m_boxes[3];
    QLabel *m_slashes[2];
    bool m_hasFocus = false;
    bool m_settingText = false;
    QString m_yearTyped;          // digits typed since the year box was entered
    bool m_yearTypedOnly = false; // nothing but digits typed since then
};
