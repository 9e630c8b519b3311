#pragma once
// Required-field checks of the save procedures: one call per control, stop at the first false.

class QWidget;

// Kind 0: text required; 1: a number of at least 0.001; 2: a choice required (the list
// then drops down). Any other kind passes. On failure the user is told, the control gets
// the focus when it is enabled, and the result is false.
bool requireInput(QWidget *control, int kind);
