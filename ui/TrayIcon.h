#pragma once

#include <string>

#include "ui/UmbrixView.h"

// The program's icon in the notification area: a five-bar signal meter whose bars follow the
// signal quality and whose colour follows the kind of network; before any network is known,
// empty bars with a red exclamation mark (icon 146); while there is no modem at all, the
// no-modem picture (icon 147).
class CTrayIcon {
  public:
    static constexpr int kNoServiceIcon = 146;
    static constexpr int kNoModemIcon = 147;
    // The bars are dark blue until the first network type is known.
    static constexpr int kNetworkClassAtStart = 4;

    explicit CTrayIcon(ITrayArea& area) : m_area(area) {}
    // Removes the icon.
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Shows the picture as it stands (at first the no-service one) with the tooltip set so far.
    // False when the desktop has no notification area (now; it may come later).
    bool AddIcon();
    // Shows the picture for m_nNetworkClass and m_nSignalPercent.
    void UpdateIcon();
    // Back to the start: no network known, the no-service picture.
    void ShowNoService();
    // With no modem the no-modem picture stands, whatever else is set.
    void SetNoModem(bool noModem);
    void SetToolTip(const std::string& text);

    // The picture (icon id) for a network class (a MODEM_EVENT_NETWORK_TYPE value, 4 before the
    // first) and a signal percentage.
    static int IconFor(int networkClass, unsigned signalPercent);

    int m_nNetworkClass = kNetworkClassAtStart;
    unsigned m_nSignalPercent = 0;

  private:
    int Picture() const;

    ITrayArea& m_area;
    bool m_bAdded = false;
    bool m_bReported = false;  // UpdateIcon since the start: the fields hold a report
    bool m_bNoModem = false;
    std::string m_strToolTip;
};
