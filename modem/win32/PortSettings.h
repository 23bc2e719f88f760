#pragma once

#include <windows.h>

// The line settings the AT port is given, made from the driver's own: 9600 8N1, no abort on
// line errors, DTR and RTS raised where the driver leaves them down; handshaking and every other
// member as the driver has it.
DCB PortSettings(const DCB& driver);
