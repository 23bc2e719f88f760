#pragma once

// The texts of the PIN and PUK dialogs, for every view: the C++ code and the Windows resource
// script read them (a resource compiler keeps only the preprocessor's lines of a header).
#define QP715_PIN_TITLE "Enter Pin Code"
#define QP715_PIN_LABEL "PIN Code:"
#define QP715_PIN_REFUSED "The SIM did not accept the PIN. Please enter it again."
#define QP715_PUK_TITLE "Enter PUK Code"
#define QP715_PUK_TEXT                                                                          \
    "The SIM is blocked. Enter its PUK (printed on the card the SIM came on) and choose a new " \
    "PIN."
#define QP715_PUK_LABEL "PUK Code:"
#define QP715_NEW_PIN_LABEL "New PIN:"
#define QP715_REPEAT_PIN_LABEL "New PIN again:"
