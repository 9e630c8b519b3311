#pragma once
// Connects the data layer's requests (message window, error window, busy pointer) to the
// program's windows.
void installFrameworkHooks();

// The program's look for every window: right to left, in the first Persian font installed.
void applyProgramLook();
