/*
 * Shared parts of the code dialogs: a masked field for digits, and the attempts line with OK and
 * Cancel. OK starts disabled and is returned so the caller can enable it.
 */
#include "ui/qt/CodeDialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "ui/CodeEntry.h"

QLineEdit* NewCodeEdit(QWidget* parent, int minDigits, int maxDigits) {
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(maxDigits);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // A shorter text is only Intermediate, not Acceptable. With 4 and 8, "123" can be typed but
    // does not validate, and the maximum length stops a ninth digit.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString("^[0-9]{%1,%2}$").arg(minDigits).arg(maxDigits)), edit));
    return edit;
}

QPushButton* AddAttemptsAndButtons(QDialog& dialog, QBoxLayout& layout,
                                   std::optional<int> attemptsLeft) {
    if (attemptsLeft) {
        auto* attempts = new QLabel(QString::fromStdString(AttemptsText(*attemptsLeft)), &dialog);
        attempts->setObjectName("Attempts");
        layout.addWidget(attempts);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    return ok;
}
