#pragma once

#include <functional>
#include <string>

#include "dialup/RasApi.h"

// The phone-book entry that every dial uses.
inline constexpr const char* kPhonebookEntryName = "QP-715";

// The dial-up service of the process. The modem's and the dial's threads use it without a
// lock, so it is installed before they start and removed (null) after they end. Another one is
// refused (false) while one is installed: it would change the service under their feet.
bool InstallRasApi(IRasApi* ras);
IRasApi& RasApi();

// How a dial's error reaches the user (a message box with the caption "Error" in the window,
// a line on the console). Installed by the front end; called on the window's thread.
void InstallErrorBox(std::function<void(const std::string& text)> show);

// Starts the dial of the entry; true when it runs on. Refused at once, with the error shown, when
// the user name or password do not fit the dial record (256 characters each, not bytes).
bool DialEntry(const std::string& entryName, const std::string& userName,
               const std::string& password);

// Hangs up the connection in g_hRasConn: on success the connection is forgotten and, unless the
// monitor has reported its end already, RASCS_Disconnected is posted. A refused hang-up changes
// nothing. Window's thread.
void HangUpConnection();
// For closing the modem object and the program: hangs up a connection that is up, as
// HangUpConnection does, and cancels a dial that is still under way (which reports nothing).
void CloseConnection();

// The dial notifier: every progress report of the service, on the service's own thread.
void RasDialCallback(unsigned message, unsigned state, unsigned error);

// The state of the connection in g_hRasConn; notices a connection that has gone without a
// notice (hangs it up, forgets it and tells the window once). The modem worker calls it.
unsigned GetRasConnectState();
