#pragma once
// The per-user settings store of the application.

#include <QSettings>
#include <memory>

// The store in the section of the current user.
std::unique_ptr<QSettings> userSettings();
