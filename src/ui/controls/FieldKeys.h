#pragma once
// Esc inside a lookup or amount field: the field itself decides, so that it works in any
// window, with or without the form keys installed.

class QWidget;

// Clicks the field's window's cmdExit when it is enabled, otherwise its cmdCancel when that
// is enabled; false when neither could be pressed.
bool runFormExitOrCancel(QWidget *field);
