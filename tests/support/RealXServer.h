#pragma once
// A private X server (Xvfb) for the tests whose subject is what a real X server delivers:
// key chords and modifiers reach Qt differently there than hand-made key events claim.

#include <QString>
#include <QStringList>

class RealXServer
{
public:
    // Starts Xvfb on a display it finds free and points this process at it (DISPLAY, the xcb
    // platform). Call before the QApplication exists. False, with a reason, when it cannot.
    bool start(QString *why);
    ~RealXServer();

    // Runs xdotool with `arguments` against the server; false (with its error) on failure.
    static bool xdotool(const QStringList &arguments, QString *why = nullptr);
    // What xdotool printed (window ids of a search, say); empty when it failed or found nothing.
    static QString xdotoolOutput(const QStringList &arguments);

private:
    qint64 m_pid = 0;
    QString m_display;
};
