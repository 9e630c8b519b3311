#pragma once
// The look every window shares: the twelve skins (style sheets, indexed 0 to 11), the
// program's icon, the standard tooltips and the window's position.

#include <QString>
#include <QStringList>

class QWidget;

// Tooltips, icon, skin `index` (0..11; any other index applies none), then the window
// centred horizontally and a little above the vertical centre.
void applySkin(QWidget *form, int index);

// The standard buttons' tooltips: the Persian word, a line break, the key.
void setButtonTips(QWidget *form);

// Whether the platform blends a window with what lies below it: elsewhere (offscreen, say)
// window opacity does nothing.
bool translucentWindows();
// Window opacity 0..255; false when the platform offers no translucent windows.
bool setFormOpacity(QWidget *form, int opacity);

// The skins' names in index order (SSkin_webII ... SSkin_TopSecret).
QStringList skinNames();
// The style sheet of skin `index`, empty for an index outside 0..11.
QString skinStyleSheet(int index);
