#pragma once
// The program's three sounds, played from the Media folder beside the executable.

#include <QString>

enum class SoundPlayed {
    Nothing, // an unknown kind: silence
    File,    // the sound file was handed to the desktop's sound service
    Beep,    // the file is missing or could not be played: the system beep instead
};

// 0 Ding, 1 Error, 2 Critical; any other kind plays nothing. Returns at once.
SoundPlayed playSound(int kind);

// The file of a kind (empty for unknown kinds).
QString soundFile(int kind);

// Where the Media folder is looked for (the program folder unless a test says otherwise).
void setMediaFolderOverride(const QString &folder);
