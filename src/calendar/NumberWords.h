#pragma once
// The number-words component: a whole number written as a Persian phrase.

#include <QString>

// Mode 0 is the wording of dates and counts ("هزار و چهارصد و پنج"); mode 1 the wording of
// amounts of money, which keeps "یک" before every scale word as cheques are written
// ("یک هزار و چهارصد و پنج") and says "یکصد" for a hundred ("یک هزار و یکصد"), so that
// nothing can be slipped in before them. Other modes
// read as mode 0. Empty only when ICU cannot load its Persian rules.
QString numberWords(qint64 value, qint32 mode = 0);
