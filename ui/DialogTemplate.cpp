/*
 * Builds the main dialog template once from the control table's macro, and turns dialog units into
 * pixels from a font's base units.
 */
#include "ui/DialogTemplate.h"

#include <cmath>

namespace {

using Kind = TemplateControl::Kind;

DialogTemplate BuildMainTemplate() {
    DialogTemplate t;
    t.caption = QP715_MAIN_DIALOG_CAPTION;
    constexpr bool Left = false;
    constexpr bool Right = true;
    constexpr bool NoTab = false;
    constexpr bool Tab = true;
#define QP715_TEMPLATE_CONTROL(name, id, kind, text, x, y, width, height, alignment, tab) \
    t.controls.push_back({name, Kind::kind, text, x, y, width, height, alignment, tab});
    QP715_MAIN_DIALOG_CONTROLS(QP715_TEMPLATE_CONTROL)
#undef QP715_TEMPLATE_CONTROL
    return t;
}

}  // namespace

const DialogTemplate& MainDialogTemplate() {
    // A function-local static: it is built on the first call and then shared.
    static const DialogTemplate t = BuildMainTemplate();
    return t;
}

int DialogUnits::X(int units) const {
    // The division is in double: with baseX 6, 10 units give 15 pixels.
    return static_cast<int>(std::lround(units * baseX / 4));
}

int DialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * baseY / 8));
}

DialogUnits DialogUnits::ForDpi(double dpiX, double dpiY) {
    // At 144 dpi this gives base units of 9 by 19.5 pixels.
    return {6 * dpiX / 96, 13 * dpiY / 96};
}

bool DialogUnits::Covers(int lettersWidth, int lineHeight) const {
    // Integer halving that rounds up: for 52 letters 312 pixels wide, 312 / 26 = 12 and (12 + 1) /
    // 2 = 6.
    const int unitX = (lettersWidth / 26 + 1) / 2;
    return unitX <= baseX && lineHeight <= baseY;
}
