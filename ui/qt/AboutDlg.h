#pragma once

#include <QDialog>

// "About Umbrix": the program's icon, name and version, and what it is built on.
class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
