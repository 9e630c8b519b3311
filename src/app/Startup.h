#pragma once
// The windowed start-up: the start-up sequence answered by the server dialog, the login
// window and the main window.

// The main window once start-up reached it (owned by runProgram).
class QWidget;
QWidget *mainWindow();

// Runs the start-up. Returns -1 when the program goes on into the event loop, otherwise
// the exit code of the process.
int runProgram();

// The steps after the connection (the workstation check, the login and everything up to
// the main window), once the connection is open. Returns as runProgram does.
int startAfterConnection();
