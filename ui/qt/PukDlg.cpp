/*
 * Builds the PUK prompt: an explanation, a form of three code edits, a problem line, and the
 * shared attempts line and buttons. One check runs at construction and on every change to any of
 * the three edits. It passes all three texts to PukEntryProblem, shows its answer on the problem
 * line and enables OK only when there is no answer. Puk and NewPin are read after exec returns,
 * and the destructor empties all three edits.
 */
#include "ui/qt/PukDlg.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/CodeEntry.h"
#include "ui/qt/CodeDialogParts.h"

CPukDlg::CPukDlg(std::optional<int> attemptsLeft, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QP715_PUK_TITLE);
    setObjectName("PukDialog");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QP715_PUK_TEXT, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    m_puk = NewCodeEdit(this, 8, 8);
    m_puk->setObjectName("Puk");
    m_newPin = NewCodeEdit(this, 4, 8);
    m_newPin->setObjectName("NewPin");
    m_repeat = NewCodeEdit(this, 4, 8);
    m_repeat->setObjectName("RepeatPin");
    form->addRow(QP715_PUK_LABEL, m_puk);
    form->addRow(QP715_NEW_PIN_LABEL, m_newPin);
    form->addRow(QP715_REPEAT_PIN_LABEL, m_repeat);
    layout->addLayout(form);
    auto* problem = new QLabel(this);
    problem->setObjectName("Problem");
    layout->addWidget(problem);
    m_ok = AddAttemptsAndButtons(*this, *layout, attemptsLeft);
    // OK waits until the codes can be sent; the line above the buttons says what is missing.
    const auto check = [this, problem] {
        const char* missing =
            PukEntryProblem(m_puk->text().toStdString(), m_newPin->text().toStdString(),
                            m_repeat->text().toStdString());
        // A null answer means nothing is missing, so the line is emptied rather than left showing
        // an older problem.
        problem->setText(missing ? missing : "");
        m_ok->setEnabled(missing == nullptr);
    };
    for (QLineEdit* edit : {m_puk, m_newPin, m_repeat}) {
        connect(edit, &QLineEdit::textChanged, this, check);
    }
    // Run once by hand so that OK and the problem line start in the state of the empty fields,
    // before any textChanged arrives.
    check();
}

CPukDlg::~CPukDlg() {
    for (QLineEdit* edit : {m_puk, m_newPin, m_repeat}) {
        edit->clear();
    }
}

QString CPukDlg::Puk() const {
    return m_puk->text();
}

QString CPukDlg::NewPin() const {
    return m_newPin->text();
}
