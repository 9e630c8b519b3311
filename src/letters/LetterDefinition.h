#pragma once
// What tells an incoming letter from an outgoing one: its table, its columns and which box
// of the form writes each, its lookups and their captions, and where its extra fields' captions
// are kept. The form, the store and the tests read both kinds from here.

#include <QList>
#include <QString>

struct LetterTextColumn
{
    int box; // TxT_<box>
    QString column;
    int maxLength; // of the box
    bool numeric;  // written as a number (Num_Peyvast)
    bool multiLine;
};

struct LetterLookupColumn
{
    QString word;    // Ds_<word> / ID_D_<word> / Name_D_<word>
    QString caption; // beside the field
};

struct LetterDefinition
{
    int kind = 1; // 1 incoming, 2 outgoing (the record browser's numbering)
    QString formName;
    QString caption;
    QString table;
    QString keyColumn;
    QString registryColumn; // the number the secretariat gives: Num_Vr / Num_Sr
    int registryBox = 2;    // the box it is typed in
    QString letterDateColumn;
    QString receivedDateColumn;                 // incoming only
    QString correspondentCaption;               // "فرستنده" / "گيرنده"
    QList<LetterTextColumn> texts;              // TxT_1 ... TxT_7 (TxT_0 is the code)
    QList<LetterLookupColumn> lookups;          // Z_Select_0 ...
    QString extraText1Column, extraText2Column; // TxT_8, TxT_9
    QString extraLookupWord;                    // the last Z_Select

    int extraLookupIndex() const { return int(lookups.size()); }
};

// kind 1 or 2.
const LetterDefinition &letterDefinition(int kind);

// The one date column the registry number's year is taken from: the date received of an
// incoming letter, the letter's date of an outgoing one.
QString registryYearColumn(const LetterDefinition &def);
