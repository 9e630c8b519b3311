#pragma once
// The program-wide settings: the one row of D_Setting whose ID_ST is -10. The settings
// window edits it, start-up reads it into Session::, and the letter forms read the captions
// of their extra fields each time they open. No widgets.

#include "SqlContext.h"

#include <QByteArray>
#include <QString>

// The captions of a letter form's three extra fields: two texts and a list. An empty caption
// switches that field off.
struct ExtraFieldLabels
{
    QString text1;
    QString text2;
    QString list;
};

struct ProgramSettings
{
    QString companyName;    // Name_Company, also in the main window's caption
    QString companyAddress; // Add_Company
    // Pic_Logo: the chosen picture file's own bytes (Size_Logo their count); empty: no logo.
    QByteArray logo;
    ExtraFieldLabels incoming;     // DM_VX1, DM_VX2, DID_D_VX1
    ExtraFieldLabels outgoing;     // DM_SX1, DM_SX2, DID_D_SX1
    bool picturesInFolder = false; // IS_Dir: attachments as files in pictureFolder
    QString pictureFolder;         // Pic_Dir
};

// The key of the settings row.
constexpr int ProgramSettingsRow = -10;

enum class LogoReading { Skip, Read };

// The settings row into `settings` (Null texts read as empty). Reading the logo's bytes is
// asked for only where it is shown. False, `settings` untouched, when the statement failed
// (already reported) or the row is missing.
bool readProgramSettings(const SqlContext &ctx, ProgramSettings &settings,
                         LogoReading logo = LogoReading::Skip);

// Writes every column above into the settings row (made when missing) in one statement;
// other columns of D_Setting keep their values. No logo stores Null in Pic_Logo and
// Size_Logo. False when it failed (already reported).
bool writeProgramSettings(const SqlContext &ctx, const ProgramSettings &settings);

// What the running program takes from the settings: the organisation, the captions of the
// outgoing letters' extra fields and where attachments are stored.
void applyProgramSettings(const ProgramSettings &settings);

// The picture folder as it is stored: trimmed, and one trailing "/" or "\" removed (the root
// "/" stays itself).
QString normalizedPictureFolder(const QString &typed);

// Whether attachments can be kept in `folder`: an absolute path to an existing folder, not
// the root of the file system, in which this user may create and remove a file (tried).
bool pictureFolderUsable(const QString &folder);
