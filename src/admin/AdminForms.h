#pragma once
// Openers of the administration windows for menus and shortcut buttons.

class QWidget;

// The users form frmTUser, modal over `parent`, after the rights check of its name.
void openUsersForm(QWidget *parent);
// The workstations form frmSubsystem, modal over `parent`, after the rights check.
void openSubsystemForm(QWidget *parent);
