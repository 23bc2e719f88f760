#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

// "Enter Pin Code": the SIM's PIN, masked, 4 to 8 digits; OK stays disabled until the PIN can
// be sent. Says when the last PIN sent was not accepted, and shows the attempts left when the
// module told them.
class CPinDlg : public QDialog {
    Q_OBJECT

  public:
    CPinDlg(std::optional<int> attemptsLeft, bool refused, QWidget* parent = nullptr);
    // Empties the edit: the PIN stays in memory no longer than needed.
    ~CPinDlg() override;

    QString Pin() const;

  private:
    QLineEdit* m_pin;
    QPushButton* m_ok;
};
