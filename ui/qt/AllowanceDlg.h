#pragma once

#include <QDialog>

#include "ui/AllowanceEntry.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Data allowance": the allowance's settings as the user types them; the window checks them once
// the dialog has closed with OK (CheckAllowanceEntry).
class CAllowanceDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAllowanceDlg(const AllowanceEntry& shown, QWidget* parent = nullptr);

    AllowanceEntry Entry() const;

  private:
    QCheckBox* m_enabled;
    QLineEdit* m_volume;
    QLineEdit* m_startDay;
    QRadioButton* m_both;
    QRadioButton* m_received;
    QLineEdit* m_warning;
    QCheckBox* m_hangUp;
};
