#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

// "Enter PUK Code": the SIM's PUK (8 digits) and the new PIN (4 to 8 digits) twice, all masked;
// OK stays disabled until both can be sent and the new PIN's copies agree, and a line says why.
class CPukDlg : public QDialog {
    Q_OBJECT

  public:
    CPukDlg(std::optional<int> attemptsLeft, QWidget* parent = nullptr);
    ~CPukDlg() override;

    QString Puk() const;
    QString NewPin() const;

  private:
    QLineEdit* m_puk;
    QLineEdit* m_newPin;
    QLineEdit* m_repeat;
    QPushButton* m_ok;
};
