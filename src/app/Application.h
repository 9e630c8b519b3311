#pragma once
#include <QApplication>

// Right-to-left layout, the Persian interface font, the names the settings stores use,
// and the user-interface hooks of the data layer.
void setUpApplication(QApplication &app);
