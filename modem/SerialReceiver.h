#pragma once

// Whoever takes the bytes that the serial reader thread reads (the modem object).
class ISerialReceiver {
  public:
    virtual ~ISerialReceiver() = default;
    // Called on the reader thread with one burst of 1 to 1024 bytes, not NUL-terminated.
    virtual void OnReceive(const char* data, int count) = 0;
};
