#pragma once

#include <functional>

// The console of Windows, kept apart from the program's headers (windows.h names some of the
// same things).

// Lines are UTF-8, as on Linux: the console is told so.
void UseUtf8Console();
// Ctrl-C, Ctrl-Break and the closing of the console call interrupt on a thread of the system's;
// nullptr takes the handler away again.
void OnConsoleInterrupt(std::function<void()> interrupt);
