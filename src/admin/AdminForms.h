#pragma once
// Openers of the administration windows for menus and shortcut buttons.

class QWidget;

// The users form UsersForm, modal over `parent`, after the rights check of its name.
void openUsersForm(QWidget *parent);
// The workstations form WorkstationsForm, modal over `parent`, after the rights check.
void openWorkstationsForm(QWidget *parent);
