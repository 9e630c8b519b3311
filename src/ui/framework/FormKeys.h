#pragma once
// The keys every window shares. The form sees them before its controls do:
// F12 closes when cmdExit is enabled; Ctrl+S/N/E/D/P/Enter/F/B first move the focus to the
// button (so that the field being left runs its own rules), then press it from a one-shot
// timer; Esc presses the button that holds the cancel role (cmdCancel while editing,
// cmdExit while browsing). A Ctrl key typed with the program's or the system's Persian
// layout counts by its Latin key.

#include <QList>
#include <Qt>

class QWidget;

// Watches the form and every control it holds (now and later) for the keys above.
void installFormKeys(QWidget *form);

// The dispatcher: key is a Qt::Key after the Latin mapping. True when the key is one of
// the form keys (it goes no further).
bool runFormKey(QWidget *form, int key);
// Runs the pending hotkey now (the timer does it otherwise).
void runPendingFormKey();
// Whether a hotkey still waits for its timer.
bool formKeyPending();

// Presses the button that holds the cancel role; true when there was one to press.
bool pressCancelRole(QWidget *form);
// Gives the cancel role (Esc) to `button` of its form.
void setCancelRole(QWidget *form, QWidget *button);
QWidget *cancelRole(QWidget *form);

// Enter moves through `fields` in this order (disabled ones skipped), and from the last to
// `last` (cmdSave, say). With `needText` an empty text box keeps the focus. Fields with a
// entryDone() signal (date, lookup) move on when they raise it instead.
void setEnterOrder(const QList<QWidget *> &fields, QWidget *last, bool needText = true);

// Back-compat for the message windows: immediate press, no deferral.
bool runFormHotkey(QWidget *form, int key, Qt::KeyboardModifiers modifiers);
