/*
 * Builds the PIN prompt from top to bottom: an optional refusal note, the label, the code edit,
 * then the attempts line and buttons from AddAttemptsAndButtons. The OK button it returns is
 * enabled only while the edit holds acceptable input.
 */
#include "ui/qt/PinDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/CodeEntryTexts.h"
#include "ui/qt/CodeDialogParts.h"

CPinDlg::CPinDlg(std::optional<int> attemptsLeft, bool refused, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QP715_PIN_TITLE);
    setObjectName("PinDialog");
    auto* layout = new QVBoxLayout(this);
    if (refused) {
        auto* text = new QLabel(QP715_PIN_REFUSED, this);
        text->setObjectName("Refused");
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addWidget(new QLabel(QP715_PIN_LABEL, this));
    m_pin = NewCodeEdit(this, 4, 8);
    m_pin->setObjectName("Pin");
    layout->addWidget(m_pin);
    m_ok = AddAttemptsAndButtons(*this, *layout, attemptsLeft);
    connect(m_pin, &QLineEdit::textChanged, this,
            [this] { m_ok->setEnabled(m_pin->hasAcceptableInput()); });
    // The size is fixed to the layout's hint only after every row is in, so the optional refusal
    // note is counted in it.
    setFixedSize(sizeHint());
}

CPinDlg::~CPinDlg() {
    m_pin->clear();
}

QString CPinDlg::Pin() const {
    return m_pin->text();
}
