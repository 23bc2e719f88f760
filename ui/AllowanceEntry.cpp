/*
 * Converts between saved allowance settings and the text the settings form shows. EntryOf writes
 * the volume in whole gigabytes or megabytes when it divides evenly, and otherwise through
 * VolumeText. CheckAllowanceEntry reads a typed entry back into complete settings, or stops at the
 * first problem's message, checking volume, then start day, then warning.
 */
#include "ui/AllowanceEntry.h"

#include <charconv>

namespace {

// A whole number from first to last as typed (blanks around it allowed), else nothing.
std::optional<unsigned> NumberIn(std::string_view text, unsigned first, unsigned last) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    unsigned value = 0;
    // from_chars skips no blanks and takes no sign for an unsigned value, so the trimming comes
    // first; with "5x", end stops short of the text's end and the entry is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < first ||
        value > last) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

AllowanceEntry EntryOf(const AllowanceSettings& settings) {
    AllowanceEntry entry;
    entry.enabled = settings.enabled;
    const std::uint64_t bytes = settings.volumeBytes;
    // Zero bytes leaves the field empty; exactly 10 × kVolumeGigabyte shows as "10 GB".
    if (bytes == 0) {
        entry.volume.clear();
    } else if (bytes % kVolumeGigabyte == 0) {
        entry.volume = std::to_string(bytes / kVolumeGigabyte) + " GB";
    } else if (bytes % kVolumeMegabyte == 0) {
        entry.volume = std::to_string(bytes / kVolumeMegabyte) + " MB";
    } else {
        entry.volume = VolumeText(bytes);
    }
    entry.startDay = std::to_string(settings.startDay);
    entry.receivedOnly = settings.receivedOnly;
    entry.warning = std::to_string(settings.warningPercent);
    entry.hangUp = settings.hangUpAtLimit;
    return entry;
}

AllowanceCheck CheckAllowanceEntry(const AllowanceEntry& entry) {
    AllowanceSettings settings;
    settings.enabled = entry.enabled;
    settings.receivedOnly = entry.receivedOnly;
    settings.hangUpAtLimit = entry.hangUp;
    const bool noVolume = entry.volume.find_first_not_of(' ') == std::string::npos;
    // A blank volume passes only while the allowance is off, and volumeBytes is then left unset.
    if (!(noVolume && !entry.enabled)) {
        const auto volume = ParseVolume(entry.volume);
        if (!volume) {
            return {std::nullopt,
                    "Volume: type a positive number with MB or GB, such as 10 GB or 500 MB."};
        }
        settings.volumeBytes = *volume;
    }
    const auto day = NumberIn(entry.startDay, 1, 31);
    if (!day) {
        return {std::nullopt, "First day of the period: type a day of the month from 1 to 31."};
    }
    settings.startDay = *day;
    const auto warning = NumberIn(entry.warning, 1, 100);
    if (!warning) {
        return {std::nullopt, "Warning at: type a percentage from 1 to 100."};
    }
    settings.warningPercent = *warning;
    return {settings, {}};
}
