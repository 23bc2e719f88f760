#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/TextFit.h"
#include "ui/UmbrixView.h"

#include <windows.h>

// A text that paints itself in its own face, pixel height, weight and colour, on whatever lies
// beneath it (the parent's background, no background of its own), in place of a static text of
// a dialog template: the window class QP715CustomStatic. The font is made at each paint for the
// window's resolution; the text is fitted by the rule every view follows (ui/TextFit.h), '&' is
// drawn as itself and nothing is painted outside the control; a text not shown whole is the
// control's tooltip. Its window text is the text it paints, for screen readers.
class CCustomStatic {
  public:
    // Registers the window class; before any dialog with such a control is made.
    static bool Register(HINSTANCE instance);
    // The control's object; null for a window of another class.
    static CCustomStatic* Of(HWND window);

    void SetText(const std::string& text);
    const std::string& Text() const { return m_text; }
    void SetStyle(const TextStyle& style);
    const TextStyle& Style() const { return m_style; }
    // The share of the style's height that the text is drawn in (see CaptionFitFactor).
    void SetSizeFactor(double factor);
    // The share of the default style's height at which each custom text's template caption fits
    // its control in the window's font (the controls are the dialog's custom texts).
    static double CaptionFactor(HWND dialog,
                                const std::vector<std::pair<HWND, std::string>>& captions);

  private:
    explicit CCustomStatic(HWND window) : m_window(window) {}
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The font of a style at a size factor for the window's resolution.
    static HFONT MakeFont(HWND window, const TextStyle& style, double factor);
    // Fits the text with the font selected into dc, and sets the tooltip.
    void Fit(HDC dc);
    void Paint();
    void UpdateToolTip();

    HWND m_window;
    std::string m_text;
    TextStyle m_style;
    double m_sizeFactor = 1;
    FittedText m_fitted;
    HWND m_tooltip = nullptr;  // made with the first text that does not fit
};
