#include "ui/qt/PinDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt/CodeDialogParts.h"

CPinDlg::CPinDlg(std::optional<int> attemptsLeft, bool refused, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Enter Pin Code");
    setObjectName("PinDialog");
    auto* layout = new QVBoxLayout(this);
    if (refused) {
        auto* text = new QLabel("The SIM did not accept the PIN. Please enter it again.", this);
        text->setObjectName("Refused");
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addWidget(new QLabel("PIN Code:", this));
    m_pin = NewCodeEdit(this, 4, 8);
    m_pin->setObjectName("Pin");
    layout->addWidget(m_pin);
    m_ok = AddAttemptsAndButtons(*this, *layout, attemptsLeft);
    connect(m_pin, &QLineEdit::textChanged, this,
            [this] { m_ok->setEnabled(m_pin->hasAcceptableInput()); });
    setFixedSize(sizeHint());
}

CPinDlg::~CPinDlg() {
    m_pin->clear();
}

QString CPinDlg::Pin() const {
    return m_pin->text();
}
