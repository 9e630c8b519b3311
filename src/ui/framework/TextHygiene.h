#pragma once
// Keeps NUL and the other control characters out of every text box of the program, however
// they come: typed, pasted, dropped or set from code. Multi-line boxes keep their line
// breaks. Such characters are invisible, cut texts short in SQLite and are refused by
// PostgreSQL, and a settings file holding one cannot be read back.

#include <QObject>
#include <QString>

class TextHygiene : public QObject
{
    Q_OBJECT

public:
    // Watches every text box of the application from now on (once).
    static void install();

    // `text` without control characters; `keepLineBreaks` keeps "\n".
    static QString clean(const QString &text, bool keepLineBreaks);
    static bool isClean(const QString &text, bool keepLineBreaks);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
