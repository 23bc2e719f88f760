#pragma once

// The built-in APN document for a selection key: the MCC divided by 100. Keys 2 to 7 have a
// document of their own; every other key gets the one-row fallback.
const char* GetApnDocument(long key);
