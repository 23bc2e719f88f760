#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dialup/RasApi.h"

// The phone-book entry that every dial uses.
inline constexpr const char* kPhonebookEntryName = "QP-715";

// The dial-up service of the process. The modem's and the dial's threads use it without a
// lock, so it is installed before they start and removed (null) after they end; the removal
// waits for the hang-ups under way (FinishHangUps). Another one is refused (false) while one is
// installed: it would change the service under their feet.
bool InstallRasApi(IRasApi* ras);
IRasApi& RasApi();

// How a dial's error reaches the user (a message box with the caption "Error" in the window,
// a line on the console). Installed by the front end; called on the window's thread.
void InstallErrorBox(std::function<void(const std::string& text)> show);

// The text a user reads for an error of the dial-up service: the service's own, else a
// sentence with the code, never an empty one.
std::string DialUpErrorText(unsigned code);

// Starts the dial of the entry; true when it runs on. Refused at once, with the error shown, when
// the entry could not be written at the modem's start (what the service said then) or the user
// name or password do not fit the dial record (256 characters each, not bytes). Refused without
// a word while the user's hang-up awaits the release of its port (the window shows
// "Disconnecting" until then); the port of a dial that failed or was cancelled is waited for
// (a moment at most).
bool DialEntry(const std::string& entryName, const std::string& userName,
               const std::string& password);

// Hangs up the connection in g_hRasConn: on success the connection is forgotten at once and,
// unless the monitor has reported its end already, RASCS_Disconnected is posted once the service
// has released the connection's port (on a thread of its own; a few seconds at most), so that a
// Connect after the notice finds the port free. A refused hang-up changes nothing. Window's
// thread.
void HangUpConnection();
// For closing the modem object and the program: hangs up a connection that is up, as
// HangUpConnection does, and cancels a dial that is still under way (which reports nothing).
void CloseConnection();
// Waits until the hang-ups under way have had their connections released (each a few seconds
// at most), so that the program does not end with a port half closed. The end of a session
// calls it before the dial-up service goes.
void FinishHangUps();

// At the start: takes over a connection of the entry that the service still holds from an
// earlier run (killed before it could hang up), if it is up: it becomes the connection in
// g_hRasConn, connected. Its statistics as they stand now, or none when there is no such
// connection.
std::optional<RasStatistics> FindConnectionAgain();

// The dial notifier: every progress report of the service, on the service's own thread.
void RasDialCallback(unsigned message, unsigned state, unsigned error);

// The state of the connection in g_hRasConn; notices a connection that has gone without a
// notice (hangs it up, forgets it and tells the window once). The modem worker calls it.
unsigned GetRasConnectState();
