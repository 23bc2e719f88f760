#pragma once

#include <functional>

// The console of Windows, kept apart from the program's headers (windows.h names some of the
// same things).

// Lines are UTF-8, as on Linux: the console is told so.
void UseUtf8Console();
// Ctrl-C, Ctrl-Break and the closing of the console call interrupt on a thread of the system's.
// The closing of the console (or the end of the user's session) ends the process as soon as the
// handler returns: the handler then waits, a few seconds at most, until EndConsoleRun, so that
// the run hangs its connection up and has it released first. nullptr: no more interrupts.
void OnConsoleInterrupt(std::function<void()> interrupt);
// The run is over and its connection released: a closing console may end the process.
void EndConsoleRun();
// What the handler does with a console control event (CTRL_CLOSE_EVENT and the others); true
// when it has taken it.
bool HandleConsoleControl(unsigned long event);
