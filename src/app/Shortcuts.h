#pragma once
// The personal shortcuts of one user: the User_SC rows, one per button number, each naming
// a catalogue command. The shortcut bar and its editor show and collect what this keeps.

#include "Rights.h"

#include <QList>
#include <QString>

class Shortcuts
{
public:
    struct Entry
    {
        int number = -1;
        QString title;   // Caption
        QString toolTip; // ToolTip
        QString command; // Name_Form: a catalogue name
    };

    explicit Shortcuts(int userId);

    // The master login has no user row: it owns no shortcuts and cannot keep any.
    bool ownsRows() const { return m_userId > 0; }
    // Editing and deleting need the right and a user row to keep the shortcuts in.
    bool mayManage() const;

    // The rows that have a number, in number order; failures end the list there.
    QList<Entry> load() const;
    // The stored title and tooltip of button `number` (empty when it has no row).
    Entry find(int number) const;
    // Writes the row of `entry.number`, new or replacing the old one. A failure has already
    // been reported.
    bool save(const Entry &entry) const;
    // Deletes the row of button `number`. A failure has already been reported.
    bool remove(int number) const;

    // The commands a shortcut may run, in catalogue order.
    static QList<CatalogueEntry> commandChoices();

private:
    int m_userId;
};
