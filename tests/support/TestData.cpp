/*
 * Seeds a test database with fixed rows through execCommand and queryValue: one entry in each
 * lookup table plus one organisation, single incoming letters, and users with hashed passwords and
 * encoded form rights. Letters and users point at the id 1 rows that seedLookups makes, so
 * seedLookups runs first.
 */
#include "TestData.h"

#include "DataAccess.h"
#include "Rights.h"

bool seedLookups()
{
    bool ok = true;
    // Each of the 15 Ds_ tables gets id 1. execCommand is evaluated before `ok`, so every insert
    // still runs after an earlier one fails, and the result is false if any failed.
    for (const char *t :
         {"Shive", "Noe", "Mahramane", "Fori", "Parvandeh", "Mozo", "Vahed", "Poshe", "ZNoe", "Groh", "Eghdam",
          "Emza", "Paraf", "VX1", "SX1"})
        ok = execCommand(QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, 'يك')")
                             .arg(QLatin1String(t))) &&
             ok;
    // This row refers to ID_D_ZNoe 1 and ID_D_Groh 1, both inserted by the loop above, so it comes
    // last.
    return execCommand(QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, "
                                      "ID_D_Groh, BGN) VALUES (1, 'سازمان', 1, 1, 1)")) &&
           ok;
}

bool addIncomingLetter(int code, int correspondent)
{
    // All lookup ids are 1 from seedLookups. `correspondent` must be an existing Ds_Sazman id,
    // such as the 1 seeded above.
    return execCommand(QStringLiteral("INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, "
                                      "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, "
                                      "ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, BGN) "
                                      "VALUES (?, 'ن-1', '1405/01/01', ?, 1, 1, 1, 1, 1, 1, 1, 1, 1)"),
                       {code, correspondent});
}

int addUser(int code, const QString &name, const QString &password, const QList<int> &forms,
            const QString &flags)
{
    // An empty password stores a null ID_S instead of a hash of the empty string.
    const QVariant hash = password.isEmpty() ? QVariant() : QVariant(passwordHash(password));
    if (!execCommand(QStringLiteral("INSERT INTO PUser (Code_U, Name_U, ID_S, EN_US, JLW, Level_U) "
                                    "VALUES (?, ?, ?, ?, ?, 0)"),
                     {code, name, hash, encodeFormRights(forms), flags}))
        return 0;
    // Returns the ID_U the database assigned. It is 0 when the insert fails, or when no row is
    // found because toInt of a null QVariant is 0.
    return queryValue(QStringLiteral("SELECT ID_U FROM PUser WHERE Code_U = ?"), {code}).toInt();
}
