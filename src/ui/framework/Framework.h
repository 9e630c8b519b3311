#pragma once
// Connects the data layer's requests (message window, error window, busy pointer) to the
// program's windows.
void installFrameworkHooks();
