#pragma once
// A national identification number in three boxes of 3, 6 and 1 digits, standing in that
// order from the left as the number is written. Forms name it Z_Meli_0 ...; its boxes are
// TxT_0, TxT_1 and TxT_2. No check digit is tested.

#include "EdgeArrow.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;
class QLineEdit;

class NationalIdEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText NOTIFY Change)
    Q_PROPERTY(QString text READ text STORED false)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)

public:
    explicit NationalIdEdit(QWidget *parent = nullptr);

    // Empty when the three boxes add up to 0; otherwise the boxes as typed, joined by "-".
    QString text() const;
    // "ddd-dddddd-d": each part zero-padded to its box. An empty text (or one of zeros
    // only) empties the boxes, so that a cleared form shows no zeros.
    void setText(const QString &text);

    QColor backColor() const;
    void setBackColor(const QColor &color);
    QColor foreColor() const;
    void setForeColor(const QColor &color);

    QLineEdit *box(int index) const { return m_boxes[index]; }
    bool fieldHasFocus() const { return m_hasFocus; }

    QSize sizeHint() const override;

signals:
    void KeyDown(int key, Qt::KeyboardModifiers shift);
    // Every character typed, after the digit filter (a refused one arrives as 0).
    void KeyPress(int &keyAscii);
    void Change();
    // Enter in the last box.
    void entryDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int indexOf(QObject *box) const;
    bool keyPressed(int index, QKeyEvent *event);
    void boxChanged(int index);
    void focusBox(int index);
    void relayout();
    QList<QWidget *> boxes() const;

    QLineEdit *m_boxes[3];
    QLabel *m_dashes[2];
    bool m_hasFocus = false;
    bool m_settingText = false;
    EdgeArrow m_arrow;
};
