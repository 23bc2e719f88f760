#pragma once

#include <QWidget>

#include "ui/MessagesWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The Messages window on Qt: the list of short messages (unread ones in bold), the chosen one's
// whole text, Delete, and the USSD field with Send, the answer and the reply field, as the
// window's behaviour (CMessagesWindow) says. Attached to the behaviour while it exists; Escape
// closes it.
class CMessagesWnd : public QWidget, public IMessagesView {
    Q_OBJECT

  public:
    CMessagesWnd(CMessagesWindow& window, QWidget* parent = nullptr);
    ~CMessagesWnd() override;

    void ShowList(const std::vector<MessageRow>& rows, std::optional<std::size_t> chosen) override;
    void ShowMessageText(const std::string& text) override;
    void EnableDelete(bool enabled) override;
    void ShowUssdCodes(const std::vector<std::string>& codes) override;
    void ShowUssdAnswer(const std::string& text) override;
    void ShowReplyField(bool shown) override;
    void EnableSend(bool enabled) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CMessagesWindow& m_window;
    QTreeWidget* m_list;
    QPlainTextEdit* m_text;
    QPushButton* m_delete;
    QComboBox* m_code;
    QPushButton* m_send;
    QLabel* m_answer;
    QWidget* m_replyRow;
    QLineEdit* m_reply;
    bool m_bFilling = false;  // the list is being filled: its selection is not the user's
};
