#pragma once

#include <cstddef>
#include <string>

// The records the dial-up service is given, in the program's own terms (texts in UTF-8): apart
// from the service's contract (RasApi.h), whose names the Windows headers use too, so that the
// Windows adapter's calls can take them.

// The phone-book entry, field by field as the dial-up service stores it.
struct RasEntry {
    static constexpr unsigned kNetworkLogon = 0x2000;
    static constexpr unsigned kSwCompression = 0x200;
    static constexpr unsigned kRemoteDefaultGateway = 0x10;
    static constexpr unsigned kDontNegotiateMultilink = 4;
    static constexpr unsigned kProtocolIp = 4;
    static constexpr unsigned kProtocolIpv6 = 8;
    static constexpr unsigned kFramingPpp = 1;
    static constexpr unsigned kIdleDisconnectDisabled = 0xFFFFFFFF;

    unsigned options = 0;
    unsigned options2 = 0;
    std::string localPhoneNumber;
    unsigned netProtocols = 0;
    unsigned framingProtocol = 0;
    unsigned idleDisconnectSeconds = 0;
    std::string deviceType;
    std::string deviceName;
};

// Limit of the entry name, user name and password fields of a dial.
constexpr std::size_t kRasMaxDialField = 256;

struct RasDialParams {
    std::string entryName;
    std::string phoneNumber;  // empty: the entry's own number
    std::string callbackNumber;
    std::string userName;
    std::string password;
    std::string domain;
};
