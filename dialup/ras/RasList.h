#pragma once

#include <windows.h>

#include <raserror.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace rascalls {

// One of RAS's lists (connections, devices): `list(records, &size, &count)` is the RasEnum call.
// Its first record carries the record's size; a list too small for what RAS has is made as large
// as RAS asks, and an entry that comes between the two calls makes the list longer again: asked
// up to three times. Nothing when RAS refuses.
template <typename Record, typename List>
std::optional<std::vector<Record>> RasList(List list) {
    std::vector<Record> records(1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        records.front().dwSize = sizeof(Record);
        DWORD size = static_cast<DWORD>(records.size() * sizeof(Record));
        DWORD count = 0;
        const DWORD result = list(records.data(), &size, &count);
        if (result == ERROR_BUFFER_TOO_SMALL) {
            records.clear();
            records.resize(size / sizeof(Record) + 1);
            continue;
        }
        if (result != 0) {
            return std::nullopt;
        }
        records.resize(std::min<std::size_t>(count, records.size()));
        return records;
    }
    return std::nullopt;
}

}  // namespace rascalls
