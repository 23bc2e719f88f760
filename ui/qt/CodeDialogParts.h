#pragma once

#include <optional>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// The parts that the PIN and PUK dialogs share.

// A masked edit for a SIM code of minDigits to maxDigits digits: nothing else can be typed,
// so what leaves the dialog can go into a command as it is. No context menu (no copy).
QLineEdit* NewCodeEdit(QWidget* parent, int minDigits, int maxDigits);
// The attempts left ("3 attempts left"), when the module told them, and OK and Cancel at the
// end of the layout. OK starts disabled; the dialog enables it once its codes can be sent.
QPushButton* AddAttemptsAndButtons(QDialog& dialog, QBoxLayout& layout,
                                   std::optional<int> attemptsLeft);
