// The line settings the COM port adapter gives the AT port, from what a driver may report.
// (Wine's ports never report abort-on-error or a lowered DTR, so the drivers are played here.)

#include <gtest/gtest.h>

#include "modem/win32/PortSettings.h"

namespace {

DCB Driver(DWORD dtr, DWORD rts, bool abortOnError) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fBinary = TRUE;
    dcb.fDtrControl = dtr;
    dcb.fRtsControl = rts;
    dcb.fAbortOnError = abortOnError;
    dcb.fOutxCtsFlow = TRUE;
    dcb.fOutX = TRUE;
    dcb.fNull = TRUE;
    dcb.XonLim = 512;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return dcb;
}

}  // namespace

// A line error (framing, overrun) on a port whose driver aborts on errors would fail every read
// and write until acknowledged, and some CDC functions send nothing until the host raises DTR:
// the port reports its errors without stopping, DTR and RTS are raised where the driver leaves
// them down, and handshaking stays the driver's.
TEST(PortSettings, ErrorsDoNotStopThePortAndDtrAndRtsAreRaised) {
    struct Case {
        DWORD driverDtr, driverRts;
        bool abortOnError;
        DWORD dtr, rts;
    };
    const Case cases[] = {
        {DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, true, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
        {DTR_CONTROL_DISABLE, RTS_CONTROL_ENABLE, false, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
        {DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE, true, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
        {DTR_CONTROL_HANDSHAKE, RTS_CONTROL_HANDSHAKE, true, DTR_CONTROL_HANDSHAKE,
         RTS_CONTROL_HANDSHAKE},
        {DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE, false, DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE},
    };
    for (const Case& c : cases) {
        const DCB driver = Driver(c.driverDtr, c.driverRts, c.abortOnError);
        const DCB set = PortSettings(driver);
        SCOPED_TRACE(testing::Message() << "DTR " << c.driverDtr << ", RTS " << c.driverRts);
        EXPECT_EQ(set.DCBlength, sizeof(DCB));
        EXPECT_EQ(set.BaudRate, static_cast<DWORD>(CBR_9600));
        EXPECT_EQ(set.ByteSize, 8);
        EXPECT_EQ(set.Parity, NOPARITY);
        EXPECT_EQ(set.StopBits, ONESTOPBIT);
        EXPECT_FALSE(set.fAbortOnError);
        EXPECT_EQ(set.fDtrControl, c.dtr);
        EXPECT_EQ(set.fRtsControl, c.rts);
        // The rest as the driver has it.
        EXPECT_TRUE(set.fBinary);
        EXPECT_TRUE(set.fOutxCtsFlow);
        EXPECT_FALSE(set.fOutxDsrFlow);
        EXPECT_TRUE(set.fOutX);
        EXPECT_FALSE(set.fInX);
        EXPECT_TRUE(set.fNull);
        EXPECT_EQ(set.XonLim, 512);
        EXPECT_EQ(set.XonChar, 0x11);
        EXPECT_EQ(set.XoffChar, 0x13);
    }
}
