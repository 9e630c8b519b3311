/*
 * Opens the application's QSettings store inside the current user's section.
 */
#include "UserSettings.h"

#include "Rights.h"

std::unique_ptr<QSettings> userSettings()
{
    auto s = std::make_unique<QSettings>(QStringLiteral("Velor"), QStringLiteral("Velor"));
    // Each user code gets its own group, for example "0" before a login.
    s->beginGroup(QString::number(CurrentUser::code));
    return s;
}
