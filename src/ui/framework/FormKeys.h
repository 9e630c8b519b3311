#pragma once
// F12 and Ctrl-key combinations press a form's standard buttons, found by objectName.
// The form sees these keys before its controls do, so that Ctrl+Enter on a focused
// "خير" still means "تائيد".

#include <Qt>

class QWidget;

// Watches the form and every control it holds (now and later) for the keys below.
void installFormKeys(QWidget *form);

// F12 closes the form when its cmdExit is enabled; Ctrl+S/N/E/D/P/Enter/F/B press
// cmdSave, cmdNew|cmdSNew then cmdNO, cmdEdit|cmdSEdit, cmdDelete|cmdSDelete, cmdPrint,
// cmdSelect then cmdOK, cmdFind, cmdBGN. True when the key was one of these.
bool runFormHotkey(QWidget *form, int key, Qt::KeyboardModifiers modifiers);
