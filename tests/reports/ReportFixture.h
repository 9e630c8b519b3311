/*
 * Fills the lookup tables, then four senders, then five incoming letters, each through execCommand
 * with bound values. This order means every ID a sender or letter uses is already written. Every
 * insert runs even after one fails, and the result is false if any failed. It needs an open, empty
 * test database, because the IDs are fixed.
 */
#pragma once
// The letters every report test reads: five incoming letters whose senders' names sort
// differently in Persian and in code order, two subjects, a quote and Persian digits in
// their texts, both archive states and one date with a month that does not exist.

#include "DataAccess.h"

#include <QList>

inline bool seedReportLetters()
{
    // execCommand stays on the left of each &&, so a failed insert never skips the ones after it.
    bool ok = true;
    // Each table gets one row with ID 1. The constant 1s in the letters' insert below point at the
    // first seven of them.
    for (const char *w : {"Shive", "Noe", "Mahramane", "Fori", "Parvandeh", "Vahed", "Poshe", "Eghdam",
                          "Emza", "Paraf", "VX1", "SX1"})
        ok = execCommand(
                 QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, ?)").arg(QLatin1String(w)),
                 {QStringLiteral("يك")}) &&
             ok;
    // Only sender 2 is of kind 2, so kind 2 reaches letter 2 alone.
    ok = execCommand(QStringLiteral("INSERT INTO Ds_ZNoe (ID_D_ZNoe, Name_D_ZNoe) VALUES (1, ?), (2, ?)"),
                     {QStringLiteral("دولتي"), QStringLiteral("خصوصي")}) &&
         ok;
    // Only sender 3 is in group 2.
    ok = execCommand(QStringLiteral("INSERT INTO Ds_Groh (ID_D_Groh, Name_D_Groh) VALUES (1, ?), (2, ?)"),
                     {QStringLiteral("تهران"), QStringLiteral("شيراز")}) &&
         ok;
    // Subject 1 is on letters 1, 3 and 5; subject 2 is on letters 2 and 4.
    ok = execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (1, ?), (2, ?)"),
                     {QStringLiteral("مالي"), QStringLiteral("اداري")}) &&
         ok;
    // Code order: seen, alef, beh, peh; Persian order: alef, beh, peh, seen (peh is U+067E).
    const QList<std::tuple<int, QString, int, int>> senders = {{1, QStringLiteral("سازمان برنامه"), 1, 1},
                                                               {2, QStringLiteral("اداره آب"), 2, 1},
                                                               {3, QStringLiteral("بانك ملي"), 1, 2},
                                                               {4, QStringLiteral("پست"), 1, 1}};
    for (const auto &[id, name, kind, group] : senders)
        ok = execCommand(QStringLiteral(
                             "INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, ID_D_Groh, BGN) "
                             "VALUES (?, ?, ?, ?, 1)"),
                         {id, name, kind, group}) &&
             ok;
    // Fields in column terms: code is Code_Vr, number is Num_N_Vr, date is Date_N_Vr, registry is
    // Num_Vr, received is Date_Vr, subject is ID_D_Mozo, attachments is Num_Peyvast, extra is
    // M_VX1 and bgn is BGN.
    struct Letter
    {
        int code;
        QString number, date;
        int sender;
        QString registry, received;
        int subject, attachments, bgn;
        QVariant extra;
    };
    // Letters 3 and 5 have BGN 2 and the others 1. Sender 1 has letters 1 and 5. Letter 4 has a
    // null extra and letter 3 an empty string.
    const QList<Letter> letters = {
        {1, QStringLiteral("A-10"), QStringLiteral("1402/01/15"), 1, QStringLiteral("100"),
         QStringLiteral("1402/01/16"), 1, 0, 1, QStringLiteral("x")},
        {2, QStringLiteral("20"), QStringLiteral("1402/05/01"), 2, QStringLiteral("101"),
         QStringLiteral("1402/05/02"), 2, 2, 1, QStringLiteral("O'Brien")},
        {3, QStringLiteral("۳۰"), QStringLiteral("1403/01/10"), 3, QStringLiteral("102"),
         QStringLiteral("1403/01/11"), 1, 5, 2, QString()},
        {4, QStringLiteral("40"), QStringLiteral("1403/07/20"), 4, QStringLiteral("103"),
         QStringLiteral("1403/07/21"), 2, 1, 1, QVariant()},
        {5, QStringLiteral("50"), QStringLiteral("1403/13/01"), 1, QStringLiteral("104"),
         QStringLiteral("1403/12/01"), 1, 0, 2, QVariant()},
    };
    // extra is bound before bgn because M_VX1 comes before BGN in the column list.
    for (const Letter &l : letters)
        ok = execCommand(
                 QStringLiteral(
                     "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, Num_Vr, Date_Vr, "
                     "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, "
                     "ID_D_Vahed, ID_D_Poshe, Num_Peyvast, M_VX1, BGN) "
                     "VALUES (?, ?, ?, ?, ?, ?, 1, 1, 1, 1, 1, ?, 1, 1, ?, ?, ?)"),
                 {l.code, l.number, l.date, l.sender, l.registry, l.received, l.subject, l.attachments,
                  l.extra, l.bgn}) &&
             ok;
    return ok;
}
