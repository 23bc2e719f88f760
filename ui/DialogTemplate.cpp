#include "ui/DialogTemplate.h"

#include <cmath>

namespace {

using Kind = TemplateControl::Kind;

DialogTemplate BuildMainTemplate() {
    DialogTemplate t;
    t.caption = "Pelorin.1.0.0";
    const auto add = [&](int id, Kind kind, const char* text, int x, int y, int w, int h,
                         bool right = false, bool tab = false) {
        t.controls.push_back({id, kind, text, x, y, w, h, right, tab});
    };
    add(IDC_CONNECT, Kind::PushButton, "Connect", 136, 73, 72, 20, false, true);
    add(IDC_ADVANCE, Kind::PushButton, "Advance", 136, 96, 72, 20, false, true);
    add(IDC_APPLY, Kind::PushButton, "Apply", 162, 183, 45, 15, false, true);
    add(IDC_LOGIN_GROUP, Kind::GroupBox, "Login", 2, 124, 212, 77);
    add(IDC_MODEM_INFO_GROUP, Kind::GroupBox, "Modem Info", 2, 206, 212, 67);
    add(IDC_DETAILS_GROUP, Kind::GroupBox, "Details", 2, 59, 212, 62);
    add(IDC_USER_NAME, Kind::Edit, "", 8, 148, 109, 14, false, true);
    add(IDC_PASSWORD, Kind::PasswordEdit, "", 120, 148, 87, 14, false, true);
    add(IDC_APN, Kind::Edit, "", 35, 183, 123, 14, false, true);
    add(IDC_OPERATOR_CAPTION, Kind::CustomText, "Operator:", 9, 4, 33, 8);
    add(IDC_USER_NAME_CAPTION, Kind::CustomText, "User Name:", 8, 138, 38, 8);
    add(IDC_PASSWORD_CAPTION, Kind::CustomText, "Password:", 120, 138, 34, 8);
    add(IDC_APN_CAPTION, Kind::CustomText, "APN:", 8, 184, 17, 8);
    add(IDC_DOWNLOAD_CAPTION, Kind::CustomText, "Download", 103, 4, 48, 8, true);
    add(IDC_UPLOAD_CAPTION, Kind::CustomText, "Upload", 167, 4, 41, 8, true);
    add(IDC_DURATION_CAPTION, Kind::CustomText, "Duration:", 9, 34, 38, 8);
    add(IDC_DOWNLOADED_CAPTION, Kind::CustomText, "Downloaded:", 9, 76, 46, 8);
    add(IDC_UPLOADED_CAPTION, Kind::CustomText, "Uploaded:", 9, 88, 34, 8);
    add(IDC_DURATION, Kind::CustomText, "00:00:00", 51, 34, 40, 8);
    add(IDC_RECEIVED, Kind::CustomText, "0 KB", 68, 76, 45, 8);
    add(IDC_SENT, Kind::CustomText, "0 KB", 68, 88, 45, 8);
    add(IDC_RECV_SPEED, Kind::CustomText, "0", 101, 16, 50, 18, true);
    add(IDC_SEND_SPEED, Kind::CustomText, "0", 162, 16, 46, 18, true);
    add(IDC_NETWORK_TYPE, Kind::Text, "UMTS", 84, 46, 30, 8);
    add(IDC_SIGNAL, Kind::Text, "Fair", 124, 46, 61, 8);
    add(IDC_OPERATOR, Kind::CustomText, "NA", 9, 16, 88, 18);
    add(IDC_PORT_CAPTION, Kind::CustomText, "Port:", 9, 220, 17, 8);
    add(IDC_PORT, Kind::Text, "NA", 67, 219, 47, 8);
    add(IDC_MANUFACTURER_CAPTION, Kind::CustomText, "Manufacturer:", 9, 233, 47, 8);
    add(IDC_MANUFACTURER, Kind::Text, "NA", 67, 232, 54, 8);
    add(IDC_MODEL_CAPTION, Kind::CustomText, "Model:", 9, 245, 22, 8);
    add(IDC_MODEL, Kind::Text, "NA", 67, 244, 81, 8);
    add(IDC_IMEI_CAPTION, Kind::CustomText, "IMEI:", 189, 220, 18, 8);
    add(IDC_FIRMWARE_CAPTION, Kind::CustomText, "Firmware:", 9, 257, 33, 8);
    add(IDC_HARDWARE_CAPTION, Kind::CustomText, "Hardware:", 169, 245, 35, 8);
    add(IDC_FIRMWARE, Kind::Text, "NA", 67, 258, 64, 8);
    add(IDC_IMEI, Kind::Text, "NA", 138, 233, 69, 8, true);
    add(IDC_HARDWARE, Kind::Text, "NA", 138, 258, 69, 8, true);
    add(IDC_RECV_UNIT, Kind::Text, "kb/s", 135, 34, 14, 8);
    add(IDC_SEND_UNIT, Kind::Text, "kb/s", 194, 34, 14, 8, true);
    add(IDC_STATUS, Kind::CustomText, "Disconnected", 9, 46, 61, 8);
    add(IDC_SIGNAL_PERCENT, Kind::Text, "0%", 185, 46, 23, 8, true);
    add(IDC_AUTO_START, Kind::CheckBox, " Auto Start ", 10, 102, 52, 10, false, true);
    return t;
}

}  // namespace

const DialogTemplate& MainDialogTemplate() {
    static const DialogTemplate t = BuildMainTemplate();
    return t;
}

int DialogUnits::X(int units) const {
    return static_cast<int>(std::lround(units * baseX / 4));
}

int DialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * baseY / 8));
}

DialogUnits DialogUnits::ForDpi(double dpiX, double dpiY) {
    return {6 * dpiX / 96, 13 * dpiY / 96};
}
