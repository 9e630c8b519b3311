#pragma once
// Process-wide values of the running program. One thread owns them all (the UI event
// loop), so they are plain variables; names follow the rest of the system's vocabulary.

#include <QString>
#include <QStringList>

enum class Engine { Sqlite, Psql };

// Start-up values
inline qint32 Cur_Code_U = 0;
inline qint32 Cur_ID_U = 2;
inline QString Cur_Name_U;
inline const QString SQL_Instance = QStringLiteral("NORVAK");
inline QString SQL_User = QStringLiteral("SA");
inline QString SQL_Password; // never logged or shown
inline QString DB_Name = QStringLiteral("E_Tamsik");
inline QString Data_Path;
inline QString Error_Path;
inline const QString Program_Title = QStringLiteral("نرم افزار Velor");
inline const QString App_Title = QStringLiteral("Velor");
inline qint32 Cur_ID_Sys = 1;
inline QString Server_Name;
inline quint8 Skin_Form = 0;
inline QString Company_Name;
inline QString Company_Address;
inline QString DM_SX1, DM_SX2, DID_D_SX1;
inline QString Pic_Path;
inline bool Pic_Is_Dir = false;
inline Engine Db_Engine = Engine::Sqlite;

// Settings file and host
inline QString Server_Host;
inline QString Local_Host;
inline bool Is_Server = false;

// Today's date text (yyyy/mm/dd, Solar Hijri); empty until start-up computes it
inline QString Date_Today;
inline QString Date_Today_Text;

// Full-rights (maintenance) mode: no rights check and no version question
inline bool Full_Rights = false;

// The command line as given (without the program name)
inline QStringList Command_Line;

// Resets every value to its start-up default; the program folder decides the paths.
void resetGlobals();

#include <QObject>
#include <QPointer>

// Forms that failures are reported against: the form that last became active and the main
// window.
inline QPointer<QObject> Active_Form;
inline QPointer<QObject> Main_Form;
