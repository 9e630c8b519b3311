/*
 * Keeps one user's shortcut buttons as User_SC rows keyed by ID_U and Index_Sc, through the
 * DataAccess helpers. load lists the rows, find reads one button's caption and tooltip, save
 * inserts or updates one row, and remove deletes one row. A user id of zero or below stands for
 * the master login: load then returns nothing, and mayManage refuses.
 */
#include "Shortcuts.h"

#include "DataAccess.h"

Shortcuts::Shortcuts(int userId) : m_userId(userId) {}

bool Shortcuts::mayManage() const
{
    return canManageShortcuts() && ownsRows();
}

QList<Shortcuts::Entry> Shortcuts::load() const
{
    QList<Entry> entries;
    // The master login is answered without a query.
    if (!ownsRows())
        return entries;
    Recordset rs;
    // An open that fails gives the empty list.
    if (!openRecordset(rs,
                       QStringLiteral("SELECT Index_Sc, Caption, ToolTip, Name_Form FROM User_SC "
                                      "WHERE ID_U = ? ORDER BY Index_Sc"),
                       {m_userId}))
        return entries;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant index = rs.field(0);
        // A row without a button number cannot be placed on the bar, so it is skipped.
        if (index.isNull())
            continue;
        entries.append(
            {index.toInt(), rs.field(1).toString(), rs.field(2).toString(), rs.field(3).toString()});
    }
    return entries;
}

Shortcuts::Entry Shortcuts::find(int number) const
{
    Entry entry;
    entry.number = number;
    QVariant tip;
    // queryRow returns Caption as its result and fills `tip` with ToolTip. The number is kept even
    // when no row matches, and the texts are then empty.
    entry.title =
        queryRow(QStringLiteral("SELECT Caption, ToolTip FROM User_SC WHERE ID_U = ? AND Index_Sc = ?"),
                 {m_userId, number}, &tip)
            .toString();
    entry.toolTip = tip.toString();
    return entry;
}

bool Shortcuts::save(const Entry &entry) const
{
    Recordset rs;
    if (!openEditable(rs, QStringLiteral("User_SC"),
                      {{QStringLiteral("ID_U"), SqlCondition::Equal, m_userId},
                       {QStringLiteral("Index_Sc"), SqlCondition::Equal, entry.number}}))
        return false;
    // With no row for this user and number, a new one is appended; otherwise the first match is
    // edited in place.
    if (rs.eof())
        rs.addNew();
    else
        rs.moveFirst();
    // The key columns are written as well, so a newly added row gets them.
    rs.setField(QStringLiteral("ID_U"), m_userId);
    rs.setField(QStringLiteral("Index_Sc"), entry.number);
    rs.setField(QStringLiteral("Caption"), entry.title);
    rs.setField(QStringLiteral("ToolTip"), entry.toolTip);
    rs.setField(QStringLiteral("Name_Form"), entry.command);
    return saveRecordset(rs);
}

bool Shortcuts::remove(int number) const
{
    return execCommand(QStringLiteral("DELETE FROM User_SC WHERE ID_U = ? AND Index_Sc = ?"),
                       {m_userId, number});
}

// Static because the choices depend on no user.
QList<CatalogueEntry> Shortcuts::commandChoices()
{
    return catalogueEntries();
}
