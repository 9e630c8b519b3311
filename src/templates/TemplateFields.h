#pragma once
// The fields of an outgoing letter that a template's bookmark can receive (the index stored in
// D_Word_S.Noe), and the two positions of a bookmark's text (D_Word_S.After). No widgets.

#include <QString>

// Indices 0 .. TemplateFieldCount - 1 have captions; 0 ("خالي") puts in the extra text only.
constexpr int TemplateFieldCount = 18;

// The caption of catalogue item `index`; empty outside the catalogue. Items 15 to 17 read the
// outgoing letters' extra-field captions as the program knows them now.
QString templateFieldCaption(int index);

// The column of the letter's data that item `index` puts in; empty for 0 and outside.
QString templateFieldColumn(int index);

// "قبل از" for 0, "بعد از" for 1, empty for any other position.
QString bookmarkPositionCaption(int position);

// A bookmark name is at most this long (D_Word_S.BokkMark).
constexpr int BookmarkNameLength = 7;
