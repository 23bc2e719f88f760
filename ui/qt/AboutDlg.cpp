/*
 * Builds the About dialog: the program's icon beside its name and version, a plain-text credits
 * line, and an OK button that accepts.
 */
#include "ui/qt/AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/qt/Icons.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Umbrix");
    setObjectName("AboutDialog");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    // The adjacent literals are joined at compile time, so QP715_VERSION must expand to a string
    // literal.
    auto* name = new QLabel("Umbrix, Version " QP715_VERSION, this);
    name->setObjectName("Version");
    top->addWidget(name, 1);
    layout->addLayout(top);
    auto* credits = new QLabel(
        "Built with Qt, TinyXML-2, libudev and libsecret.\n"
        "The APN data comes from mobile-broadband-provider-info.",
        this);
    credits->setObjectName("Credits");
    credits->setTextFormat(Qt::PlainText);
    credits->setWordWrap(true);
    layout->addWidget(credits);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Fixed at the size the layouts ask for once every widget is in, so the dialog cannot be
    // resized.
    setFixedSize(sizeHint());
}
