#pragma once

// The module's end of each of its ports: a pseudo-terminal on POSIX, which any program opens by
// its path; on Windows, which has none, a line inside the process that the program's own port
// adapter opens by its name. Both offer Open, SlavePath, Waitable, Read, Write, Unread, Close.
#ifdef _WIN32
#include "modem/InProcessLine.h"
namespace sim {
using CModuleLine = CInProcessLine;
}
#else
#include "sim/PseudoTerminal.h"
namespace sim {
using CModuleLine = CPseudoTerminal;
}
#endif
