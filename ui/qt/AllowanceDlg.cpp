/*
 * Shows an AllowanceEntry in editable widgets and reads it back. The constructor fills two check
 * boxes, three line edits and a pair of radio buttons from the entry. Entry collects their current
 * state into a new entry, as typed and without checks.
 */
#include "ui/qt/AllowanceDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A line edit holding the text with the given object name, owned by parent.
QLineEdit* NewEdit(QWidget* parent, const std::string& text, const char* name) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(name);
    return edit;
}

}  // namespace

CAllowanceDlg::CAllowanceDlg(const AllowanceEntry& shown, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QP715_ALLOWANCE_TITLE);
    setObjectName("AllowanceDialog");
    auto* layout = new QVBoxLayout(this);
    m_enabled = new QCheckBox(QP715_ALLOWANCE_ON, this);
    m_enabled->setObjectName("Enabled");
    m_enabled->setChecked(shown.enabled);
    layout->addWidget(m_enabled);
    auto* form = new QFormLayout;
    m_volume = NewEdit(this, shown.volume, "Volume");
    m_startDay = NewEdit(this, shown.startDay, "StartDay");
    m_warning = NewEdit(this, shown.warning, "Warning");
    auto* counted = new QHBoxLayout;
    // Both radio buttons have this as their parent, so Qt keeps them exclusive. Exactly one is
    // checked from receivedOnly, so reading the received button alone is enough.
    m_both = new QRadioButton(QP715_ALLOWANCE_BOTH, this);
    m_both->setObjectName("Both");
    m_received = new QRadioButton(QP715_ALLOWANCE_RECEIVED, this);
    m_received->setObjectName("ReceivedOnly");
    (shown.receivedOnly ? m_received : m_both)->setChecked(true);
    counted->addWidget(m_both);
    counted->addWidget(m_received);
    form->addRow(QP715_ALLOWANCE_VOLUME, m_volume);
    form->addRow(QP715_ALLOWANCE_DAY, m_startDay);
    form->addRow(QP715_ALLOWANCE_COUNTED, counted);
    form->addRow(QP715_ALLOWANCE_WARNING, m_warning);
    layout->addLayout(form);
    m_hangUp = new QCheckBox(QP715_ALLOWANCE_HANG_UP, this);
    m_hangUp->setObjectName("HangUp");
    m_hangUp->setChecked(shown.hangUp);
    layout->addWidget(m_hangUp);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The brace order must follow AllowanceEntry's members, the same order the constructor reads from
// shown.
AllowanceEntry CAllowanceDlg::Entry() const {
    return {m_enabled->isChecked(),           m_volume->text().toStdString(),
            m_startDay->text().toStdString(), m_received->isChecked(),
            m_warning->text().toStdString(),  m_hangUp->isChecked()};
}
