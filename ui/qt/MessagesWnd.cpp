/*
 * The Qt view of the messages window. CMessagesWindow holds the messages and the USSD state and
 * drives this widget through its Show and Enable methods once Attach hands it the widget. The
 * widget's input goes back as OnChoose, OnDelete, OnSend and OnReply, and Detach in the destructor
 * ends the link. The widget shows only what it is given and passes on clicks and typed text,
 * trimmed.
 */
#include "ui/qt/MessagesWnd.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

CMessagesWnd::CMessagesWnd(CMessagesWindow& window, QWidget* parent)
    : QWidget(parent, Qt::Window), m_window(window) {
    setWindowTitle("Messages");
    setObjectName("MessagesWindow");
    auto* layout = new QVBoxLayout(this);

    m_list = new QTreeWidget(this);
    m_list->setObjectName("Messages");
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({"From", "Time", "Message"});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto rows = m_list->selectionModel()->selectedRows();
        // Selection changes made while ShowList refills the list are not passed on, so a refill
        // does not count as the user choosing a message.
        if (!m_bFilling && !rows.isEmpty()) {
            m_window.OnChoose(static_cast<std::size_t>(rows.front().row()));
        }
    });
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName("Text");
    m_text->setReadOnly(true);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_list);
    split->addWidget(m_text);
    layout->addWidget(split, 1);

    m_delete = new QPushButton("Delete", this);
    m_delete->setObjectName("Delete");
    connect(m_delete, &QPushButton::clicked, this, [this] { m_window.OnDelete(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);

    auto* ussd = new QHBoxLayout;
    ussd->addWidget(new QLabel("USSD code:", this));
    m_code = new QComboBox(this);
    m_code->setObjectName("Code");
    m_code->setEditable(true);
    // Typed codes are not added to the list; its entries come only from ShowUssdCodes.
    m_code->setInsertPolicy(QComboBox::NoInsert);
    m_code->setMinimumContentsLength(12);
    ussd->addWidget(m_code, 1);
    m_send = new QPushButton("Send", this);
    m_send->setObjectName("Send");
    // The Send button and Enter in the code field both send the trimmed text.
    const auto send = [this] { m_window.OnSend(m_code->currentText().trimmed().toStdString()); };
    connect(m_send, &QPushButton::clicked, this, send);
    connect(m_code->lineEdit(), &QLineEdit::returnPressed, this, send);
    ussd->addWidget(m_send);
    layout->addLayout(ussd);

    m_answer = new QLabel(this);
    m_answer->setObjectName("Answer");
    m_answer->setTextFormat(Qt::PlainText);
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_answer);

    m_replyRow = new QWidget(this);
    auto* reply = new QHBoxLayout(m_replyRow);
    reply->setContentsMargins(0, 0, 0, 0);
    reply->addWidget(new QLabel("Reply:", m_replyRow));
    m_reply = new QLineEdit(m_replyRow);
    m_reply->setObjectName("Reply");
    reply->addWidget(m_reply, 1);
    auto* replySend = new QPushButton("Send reply", m_replyRow);
    replySend->setObjectName("SendReply");
    const auto answer = [this] {
        const std::string text = m_reply->text().trimmed().toStdString();
        // The field is emptied before OnReply runs, so the text is taken once and the field starts
        // empty for the next reply.
        m_reply->clear();
        m_window.OnReply(text);
    };
    connect(replySend, &QPushButton::clicked, this, answer);
    connect(m_reply, &QLineEdit::returnPressed, this, answer);
    layout->addWidget(m_replyRow);

    resize(560, 480);
    // Attach comes last, so every widget exists before the behaviour can call the Show methods.
    m_window.Attach(*this);
}

CMessagesWnd::~CMessagesWnd() {
    // After Detach the behaviour no longer calls into this widget.
    m_window.Detach();
}

void CMessagesWnd::ShowList(const std::vector<MessageRow>& rows,
                            std::optional<std::size_t> chosen) {
    // Set for the whole refill, covering both clear and setCurrentItem, each of which can change
    // the selection.
    m_bFilling = true;
    m_list->clear();
    for (const MessageRow& row : rows) {
        auto* item = new QTreeWidgetItem(
            m_list, {QString::fromStdString(row.sender), QString::fromStdString(row.time),
                     QString::fromStdString(row.firstLine)});
        if (row.unread) {
            // An unread row is bold in all three columns.
            QFont font = item->font(0);
            font.setBold(true);
            for (int column = 0; column < 3; ++column) {
                item->setFont(column, font);
            }
        }
    }
    // A chosen index outside the rows is ignored, and no item is made current.
    if (chosen && *chosen < rows.size()) {
        m_list->setCurrentItem(m_list->topLevelItem(static_cast<int>(*chosen)));
    }
    m_bFilling = false;
}

void CMessagesWnd::ShowMessageText(const std::string& text) {
    m_text->setPlainText(QString::fromStdString(text));
}

void CMessagesWnd::EnableDelete(bool enabled) {
    m_delete->setEnabled(enabled);
}

void CMessagesWnd::ShowUssdCodes(const std::vector<std::string>& codes) {
    // The typed text is kept across the refill of the entries.
    const QString typed = m_code->currentText();
    m_code->clear();
    for (const std::string& code : codes) {
        m_code->addItem(QString::fromStdString(code));
    }
    m_code->setEditText(typed);
}

void CMessagesWnd::ShowUssdAnswer(const std::string& text) {
    m_answer->setText(QString::fromStdString(text));
}

void CMessagesWnd::ShowReplyField(bool shown) {
    m_replyRow->setVisible(shown);
    if (shown) {
        // The focus moves to the reply field when it appears, so a reply can be typed at once.
        m_reply->setFocus();
    }
}

void CMessagesWnd::EnableSend(bool enabled) {
    m_send->setEnabled(enabled);
}

void CMessagesWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
