#pragma once
// What the start-up asks of the user interface. The windowed program answers with its
// dialogs and its main window; a run without windows answers what it can and refuses the
// rest.

class StartupUi
{
public:
    virtual ~StartupUi() = default;

    // Setting.Inf is missing or short: true once a person saved one.
    virtual bool askServerSettings() = 0;
    // True when a user (or the master login) logged in.
    virtual bool logIn() = 0;
    // The last step: the program goes on in its main window.
    virtual void showMainWindow() = 0;
};
