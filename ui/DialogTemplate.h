#pragma once

#include <string>
#include <vector>

#include "ui/ControlIds.h"

// The main window's dialog template (102) as data: what a view builds its controls from, in
// dialog units (a quarter of the dialog font's average character width horizontally, an eighth
// of its height vertically), in template order, which is also the tab order.
struct TemplateControl {
    enum class Kind { PushButton, CheckBox, GroupBox, Edit, PasswordEdit, Text, CustomText };
    int id = 0;
    Kind kind = Kind::Text;
    std::string text;  // the template's text; custom texts paint only what the window sets
    int x = 0, y = 0, width = 0, height = 0;
    bool rightAligned = false;
    bool tabStop = false;
};

struct DialogTemplate {
    std::string caption;
    std::vector<TemplateControl> controls;
};

// Template 102: 216 x 275 dialog units, caption "Pelorin.1.0.0".
const DialogTemplate& MainDialogTemplate();

// Dialog units in pixels for the dialog font "MS Shell Dlg" 8 pt: 6 by 13 pixels of base units at
// 96 pixels per inch, scaled with the screen. x and width use the horizontal base, y and height
// the vertical, rounded as the platform rounds them.
struct DialogUnits {
    double baseX = 6;
    double baseY = 13;
    int X(int units) const;
    int Y(int units) const;
    static DialogUnits ForDpi(double dpiX, double dpiY);

    // Whether a font's units are no larger than these: measured as Windows measures its dialog
    // font, from the width of the 52 letters (kLetters) and the height of a line.
    static constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    bool Covers(int lettersWidth, int lineHeight) const;
};
