#pragma once
// Reading and saving one letter row, and the numbers the form proposes. No widgets: the letter
// windows, the benchmark and the tests share it.

#include "LetterDefinition.h"
#include "SqlContext.h"

#include <QString>
#include <QVariantMap>
#include <functional>

enum class LetterRead { Found, Missing, Failed };

// Every column of the letter `code` by name (Null stays Null). Failed has been reported.
LetterRead readLetter(const SqlContext &ctx, const LetterDefinition &def, qint64 code, QVariantMap &row);

// What New proposes: the next code, and the next registry number (one above the largest that
// is a plain number; "1" when there is none).
qint64 proposedLetterCode(const SqlContext &ctx, const LetterDefinition &def);
QString proposedRegistryNumber(const SqlContext &ctx, const LetterDefinition &def);
// The statement that finds the greatest whole registry number (for a look at how the engine
// runs it).
QString registryNumberMaxStatement(const SqlContext &ctx, const LetterDefinition &def);

// Whether another letter of this kind (not `exceptCode`) carries `number` in the year of `date`
// (yyyy/mm/dd).
bool registryNumberInUse(const SqlContext &ctx, const LetterDefinition &def, const QString &number,
                         const QString &date, qint64 exceptCode);

struct LetterSave
{
    qint64 oldCode = 0;        // the row being edited; 0 for a new letter
    qint64 code = 0;           // the code in the form
    bool codeProposed = false; // the clerk kept what New proposed
    bool registryProposed = false;
    // The written columns by name (texts trimmed, codes, Null where the form leaves a column
    // empty); neither the key, nor BGN, Code_U and the stamp.
    QVariantMap values;
    // Inside the transaction: before the row is written (a key that changes must not leave
    // attachment rows behind it), and after (the attachment rows under the saved code).
    std::function<bool(const SqlContext &ctx, qint64 savedCode)> beforeRow;
    std::function<bool(const SqlContext &ctx, qint64 savedCode)> afterRow;
};

struct LetterSaveResult
{
    bool ok = false;
    qint64 code = 0;        // the code saved under
    QString registryNumber; // the registry number saved
    bool codeMoved = false; // the proposed code was taken meanwhile
    bool registryMoved = false;
    bool reinserted = false; // the edited letter had been deleted elsewhere: saved again
};

// The letter row and what the callbacks write, in one transaction: all of it or nothing.
// Saves of one kind take turns (a write lock on the table), so a proposed code or registry
// number that another workstation took meanwhile is replaced by the next free one; a code the
// clerk typed that is taken is refused as a duplicate. Failures are reported.
LetterSaveResult saveLetter(const SqlContext &ctx, const LetterDefinition &def, const LetterSave &save);
