/*
 * Keeps the notification-area icon's state and picks its picture. Each change made through a
 * method stores its value and, once the icon is added, pushes the new picture or tooltip to the
 * ITrayArea at once; before that, AddIcon shows whatever has been set. The picture is chosen in
 * order: no modem, then no report yet, then the signal icon from network class and bar level.
 */
#include "ui/TrayIcon.h"

#include <utility>

namespace {

// Icons of levels 1 to 5 per colour group.
constexpr int kGreen[5] = {131, 132, 133, 134, 135};
constexpr int kDarkBlue[5] = {136, 140, 141, 142, 143};
constexpr int kLightBlue[5] = {144, 145, 137, 138, 139};

// 80 to 100 % five bars, 60 to 79 four, 40 to 59 three, 20 to 39 two, anything else one.
int LevelOf(unsigned percent) {
    // A percentage above 100 shows one bar, as does 0 to 19.
    if (percent > 100) {
        return 1;
    }
    for (const auto& [floor, level] : {std::pair{80u, 5}, {60u, 4}, {40u, 3}, {20u, 2}}) {
        if (percent >= floor) {
            return level;
        }
    }
    return 1;
}

}  // namespace

CTrayIcon::~CTrayIcon() {
    if (m_bAdded) {
        m_area.Remove();
    }
}

bool CTrayIcon::AddIcon() {
    // Adding happens once: a later call only returns true, and an absent area leaves it false so
    // that a later call can still add the icon.
    if (m_bAdded || !m_area.Available()) {
        return m_bAdded;
    }
    m_area.Add(Picture());
    m_area.SetToolTip(m_strToolTip);
    m_bAdded = true;
    return true;
}

void CTrayIcon::UpdateIcon() {
    m_bReported = true;
    if (m_bAdded) {
        m_area.Modify(Picture());
    }
}

void CTrayIcon::ShowNoService() {
    m_nNetworkClass = kNetworkClassAtStart;
    m_nSignalPercent = 0;
    m_bReported = false;
    if (m_bAdded) {
        m_area.Modify(Picture());
    }
}

void CTrayIcon::SetNoModem(bool noModem) {
    m_bNoModem = noModem;
    if (m_bAdded) {
        m_area.Modify(Picture());
    }
}

void CTrayIcon::SetToolTip(const std::string& text) {
    m_strToolTip = text;
    if (m_bAdded) {
        m_area.SetToolTip(text);
    }
}

int CTrayIcon::Picture() const {
    if (m_bNoModem) {
        return kNoModemIcon;
    }
    return m_bReported ? IconFor(m_nNetworkClass, m_nSignalPercent) : kNoServiceIcon;
}

int CTrayIcon::IconFor(int networkClass, unsigned signalPercent) {
    const int level = LevelOf(signalPercent);
    // Levels 1 to 5 index entries 0 to 4; a class outside 1 to 7 gets the no-service picture.
    if (networkClass >= 1 && networkClass <= 3) {
        return kGreen[level - 1];
    }
    if (networkClass == 4) {
        return kDarkBlue[level - 1];
    }
    if (networkClass >= 5 && networkClass <= 7) {
        return kLightBlue[level - 1];
    }
    return kNoServiceIcon;
}
