/*
 * Stands in for the network side where no POSIX shell exists: Start fails with that reason, Read
 * returns -1, Running is false and the other calls do nothing.
 */
#include "sim/NetworkSide.h"

namespace sim {

CNetworkSide::~CNetworkSide() = default;

bool CNetworkSide::Start(const std::string&, std::string* error) {
    *error = "a network side needs a POSIX shell";
    return false;
}

bool CNetworkSide::Running() const {
    return false;
}

NativeWaitable CNetworkSide::Waitable() const {
    return kNoWaitable;
}

int CNetworkSide::Read(char*, int) {
    return -1;
}

void CNetworkSide::Write(std::string_view) {}

void CNetworkSide::Close() {}

}  // namespace sim
