#pragma once

// The texts of the data allowance's settings dialog, for every view: the C++ code and the
// Windows resource script read them (a resource compiler keeps only the preprocessor's lines of a
// header).
#define QP715_ALLOWANCE_TITLE "Data allowance"
#define QP715_ALLOWANCE_ON "Follow a data allowance"
#define QP715_ALLOWANCE_VOLUME "Volume (MB or GB):"
#define QP715_ALLOWANCE_DAY "First day of the period:"
#define QP715_ALLOWANCE_COUNTED "What counts:"
#define QP715_ALLOWANCE_BOTH "Received and sent"
#define QP715_ALLOWANCE_RECEIVED "Received only"
#define QP715_ALLOWANCE_WARNING "Warning at (%):"
#define QP715_ALLOWANCE_HANG_UP "Hang up at the limit"
