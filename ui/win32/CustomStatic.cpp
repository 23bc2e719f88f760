/*
 * A window class for static text that the code draws itself. Each control owns a CCustomStatic,
 * kept in GWLP_USERDATA from WM_NCCREATE to WM_NCDESTROY. The setters store the text, style or
 * size factor and repaint only on a change. Painting draws the parent's background, makes the
 * font, fits the text into the client area and draws the fitted lines; a tooltip shows the whole
 * text when it was cut. CaptionFactor finds one font scale for a set of captions by measuring them
 * with trial fonts.
 */
#include "ui/win32/CustomStatic.h"

#include <algorithm>
#include <cmath>

#include <commctrl.h>
#include <uxtheme.h>

#include "base/win32/WideText.h"
#include "ui/win32/PaintedControls.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/WindowHandles.h"

namespace {

constexpr wchar_t kClassName[] = L"" QP715_CUSTOM_STATIC_CLASS;
constexpr wchar_t kEllipsis[] = L"\u2026";

// Unpacks 0xRRGGBB: 0x336699 gives RGB(0x33, 0x66, 0x99).
COLORREF ColourOf(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

bool CCustomStatic::Register(HINSTANCE instance) {
    return RegisterPaintedClass(instance, WindowProc, kClassName);
}

CCustomStatic* CCustomStatic::Of(HWND window) {
    wchar_t name[64];
    // Only windows of this class carry a CCustomStatic in their user data; any other window, or a
    // failed class lookup, gives null.
    if (!::GetClassNameW(window, name, 64) || ::lstrcmpiW(name, kClassName) != 0) {
        return nullptr;
    }
    return reinterpret_cast<CCustomStatic*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void CCustomStatic::SetText(const std::string& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    ::SetWindowTextW(m_window, Wide(text).c_str());
    // The whole control again: nothing of the old text stays.
    ::InvalidateRect(m_window, nullptr, TRUE);
}

void CCustomStatic::SetStyle(const TextStyle& style) {
    if (!(style == m_style)) {
        m_style = style;
        ::InvalidateRect(m_window, nullptr, TRUE);
    }
}

void CCustomStatic::SetSizeFactor(double factor) {
    if (factor != m_sizeFactor) {
        m_sizeFactor = factor;
        ::InvalidateRect(m_window, nullptr, TRUE);
    }
}

HFONT CCustomStatic::MakeFont(HWND window, const TextStyle& style, double factor) {
    // The height is the character cell's, in pixels at 96 pixels per inch: scaled with the
    // window's resolution, as the dialog's own font is, and by the factor in whole pixels.
    const double pixels = style.height * static_cast<double>(::GetDpiForWindow(window)) / 96;
    // For example, height 12 at 144 dpi gives 18 pixels, and with factor 0.9 that is 16.2, floored
    // to 16. The 1e-6 keeps a product such as 17.9999999 from losing a pixel to floating error,
    // and at least one pixel is kept.
    const int height = std::max(1, static_cast<int>(std::floor(pixels * factor + 1e-6)));
    return ::CreateFontW(height, 0, 0, 0, style.weight, style.italic, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, Wide(style.face).c_str());
}

double CCustomStatic::CaptionFactor(HWND dialog,
                                    const std::vector<std::pair<HWND, std::string>>& captions) {
    // Each caption is measured against its own control's client size.
    std::vector<Caption> sized;
    for (const auto& [control, text] : captions) {
        RECT client{};
        ::GetClientRect(control, &client);
        sized.push_back({text, client.right, client.bottom});
    }
    const TextStyle style;
    // The default style's full pixel height. Each trial font is made at pixels/full of it, so a
    // trial at full pixels has factor 1 and uses the same rounding as MakeFont.
    const int full = static_cast<int>(
        std::floor(style.height * static_cast<double>(::GetDpiForWindow(dialog)) / 96 + 1e-6));
    const HDC dc = ::GetDC(dialog);
    // Every trial font is selected into the dialog's one DC, which is released only after all
    // trials.
    const double factor = CaptionFitFactor(sized, full, [&](int pixels, const std::string& text) {
        const CGdiObject<HFONT> font(MakeFont(dialog, style, static_cast<double>(pixels) / full));
        const CSelection selected(dc, font.Get());
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        return std::pair{TextWidth(dc, Wide(text)), static_cast<int>(metrics.tmHeight)};
    });
    ::ReleaseDC(dialog, dc);
    return factor;
}

void CCustomStatic::Fit(HDC dc) {
    RECT client{};
    ::GetClientRect(m_window, &client);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    const TextMeasure measure{
        [dc](const std::string& text) { return TextWidth(dc, Wide(text)); },
        [dc](const std::string& text, int width) {
            // As many whole characters as leave room for the ellipsis after them.
            const std::wstring line = Wide(text);
            int fit = 0;
            SIZE size{};
            ::GetTextExtentExPointW(dc, line.c_str(), static_cast<int>(line.size()),
                                    std::max(0, width - TextWidth(dc, kEllipsis)), &fit, nullptr,
                                    &size);
            // The width left after the ellipsis is filled with UTF-16 units; a cut that would end
            // on the high half of a surrogate pair drops that half too.
            if (fit > 0 && IS_HIGH_SURROGATE(line[fit - 1])) {
                --fit;
            }
            return Narrow(line.substr(0, static_cast<std::size_t>(fit)) + kEllipsis);
        }};
    // FitText takes the client width and height, the font's line height and the style's elide
    // rule; its result decides both the lines painted and whether the tooltip is needed.
    m_fitted =
        FitText(m_text, client.right, client.bottom, metrics.tmHeight, m_style.elide, measure);
    UpdateToolTip();
}

void CCustomStatic::UpdateToolTip() {
    // No tooltip is made while the text has always fitted; once made, it stays and is only emptied
    // and switched off.
    if (!m_tooltip && m_fitted.whole) {
        return;
    }
    if (!m_tooltip) {
        m_tooltip = ::CreateWindowExW(
            WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, nullptr, nullptr);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself; TTF_IDISHWND
        // makes uId the control's handle, which the update below repeats to find the same tool.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(m_window);
        tool.lpszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // An empty tip for a text that fits, and the full text for one that was cut.
    const std::wstring tip = m_fitted.whole ? std::wstring() : Wide(m_text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(m_window);
    tool.lpszText = const_cast<wchar_t*>(tip.c_str());
    ::SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_tooltip, TTM_ACTIVATE, m_fitted.whole ? FALSE : TRUE, 0);
}

void CCustomStatic::Paint() {
    CPaint paint(m_window);
    const HDC dc = paint.Dc();
    RECT client{};
    ::GetClientRect(m_window, &client);
    // Transparent: what the parent paints beneath is the background, also of a new text.
    ::DrawThemeParentBackground(m_window, dc, &client);
    const CGdiObject<HFONT> font(MakeFont(m_window, m_style, m_sizeFactor));
    const CSelection selected(dc, font.Get());
    // Fit measures with the font just selected, so it must come after the selection; refitting on
    // each paint picks up changes of size, style and text.
    Fit(dc);
    ::SetTextColor(dc, ColourOf(m_style.colour));
    ::SetBkMode(dc, TRANSPARENT);
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
    // center wins over right, and neither gives left alignment.
    format |= m_style.center ? DT_CENTER : m_style.right ? DT_RIGHT : DT_LEFT;
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    int top = 0;
    // Each fitted line gets a band one font height tall, stacked from the top.
    for (const std::string& line : m_fitted.lines) {
        std::wstring text = Wide(line);
        RECT area{0, top, client.right, top + metrics.tmHeight};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
        top += metrics.tmHeight;
    }
}

LRESULT CALLBACK CCustomStatic::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // Null before WM_NCCREATE stores it and after WM_NCDESTROY clears it; the paint and hit-test
    // cases check for this.
    auto* self = reinterpret_cast<CCustomStatic*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_NCCREATE:
            ::SetWindowLongPtrW(window, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(new CCustomStatic(window)));
            break;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete self;  // its tooltip, owned by the control, is gone with it
            break;
        case WM_CREATE:
            // A template's text is not painted: the window sets what the control shows.
            ::SetWindowTextW(window, L"");
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint draws the parent's background itself
        case WM_PAINT:
            if (self) {
                self->Paint();
                return 0;
            }
            break;
        case WM_NCHITTEST:
            // The pointer belongs to the window beneath, unless the tooltip has something to say.
            if (self && self->m_fitted.whole) {
                return HTTRANSPARENT;
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
