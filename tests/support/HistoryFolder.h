#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"
#include "tests/support/Files.h"

// The user's data folder of the test's own, with the History and the connections' journals in
// it; the process's History is made afresh for it.
class CHistoryFolderTest : public ::testing::Test {
  protected:
    CHistoryFolderTest() { SetDataFolder(temp.Path()); }
    ~CHistoryFolderTest() override { FreeTrafficHistory(); }

    // Another data folder (XDG_DATA_HOME) instead.
    void SetDataFolder(const std::filesystem::path& data) {
        m_data = data;
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        FreeTrafficHistory();
    }
    std::filesystem::path Folder() const { return m_data / "qp715-manager"; }
    std::string History() const { return ReadFile(Folder() / "History"); }
    // Every file of the folder but the History.
    std::vector<std::filesystem::path> Others() const {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
            if (entry.path().filename() != "History") {
                files.push_back(entry.path());
            }
        }
        return files;
    }
    // The record that the one journal holds.
    std::optional<TrafficRecord> Journal() const {
        const auto files = Others();
        if (files.size() != 1 || files[0].extension() != ".journal") {
            return std::nullopt;
        }
        const std::string text = ReadFile(files[0]);
        if (!text.ends_with("\r\n")) {
            return std::nullopt;
        }
        return ParseTrafficRecord(std::string_view(text).substr(0, text.size() - 2));
    }

    CTempFolder temp;

  private:
    std::filesystem::path m_data;
};
