#pragma once
// Starting the program again as the same user after a restore, without a password on any
// command line: a single-use ticket in the user's private runtime folder, whose secret the
// new process receives in its environment (readable by this user alone). The new process
// takes the ticket once, within two minutes, and logs the same user in.

#include <QString>

// Writes the ticket for the current user; the secret for the new process's environment
// (empty when the ticket could not be written).
QString writeRestartTicket();

// Starts the program again with a fresh ticket and no arguments; true when it started.
bool restartAsCurrentUser();

// At start-up: when this process was started with a valid ticket, logs its user in (the
// ticket is gone afterwards, valid or not). True when someone was logged in.
bool resumeFromRestartTicket();

// The environment variable that carries the secret.
inline const char RestartTicketVariable[] = "VELOR_RESTART_TICKET";
