/*
 * Stands in for the Messages window's view by keeping each argument the behaviour passes in a
 * public field, which a test reads afterwards instead of inspecting widgets. Each call overwrites
 * its field, so only the latest shown state can be checked and nothing earlier is kept.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/MessagesWindow.h"

// The Messages window without a toolkit: it keeps what the behaviour shows last.
class CFakeMessagesView : public IMessagesView {
  public:
    void ShowList(const std::vector<MessageRow>& shownRows,
                  std::optional<std::size_t> shownChosen) override {
        rows = shownRows;
        chosen = shownChosen;
    }
    void ShowMessageText(const std::string& text) override { messageText = text; }
    void EnableDelete(bool enabled) override { deleteEnabled = enabled; }
    void ShowUssdCodes(const std::vector<std::string>& shownCodes) override { codes = shownCodes; }
    void ShowUssdAnswer(const std::string& text) override { answer = text; }
    void ShowReplyField(bool shown) override { replyShown = shown; }
    void EnableSend(bool enabled) override { sendEnabled = enabled; }

    std::vector<MessageRow> rows;
    std::optional<std::size_t> chosen;
    std::string messageText;
    // The flags start false, so a control the behaviour never enabled or showed reads as disabled
    // or hidden.
    bool deleteEnabled = false;
    std::vector<std::string> codes;
    std::string answer;
    bool replyShown = false;
    bool sendEnabled = false;
};
