#pragma once

#include <windows.h>

#include <utility>

// Owners of the window manager's and GDI's handles: each frees its handle when it goes.

// A GDI object (font, brush, pen, bitmap): DeleteObject.
template <typename Handle>
class CGdiObject {
  public:
    CGdiObject() = default;
    explicit CGdiObject(Handle handle) : m_handle(handle) {}
    ~CGdiObject() {
        if (m_handle) {
            ::DeleteObject(m_handle);
        }
    }
    CGdiObject(CGdiObject&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    CGdiObject& operator=(CGdiObject&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    Handle Get() const { return m_handle; }

  private:
    Handle m_handle = nullptr;
};

// An object selected into a device context for a scope; the previous one comes back after.
class CSelection {
  public:
    CSelection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
    ~CSelection() { ::SelectObject(m_dc, m_previous); }
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

  private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// A window's painting between BeginPaint and EndPaint.
class CPaint {
  public:
    explicit CPaint(HWND window) : m_window(window) { m_dc = ::BeginPaint(window, &m_paint); }
    ~CPaint() { ::EndPaint(m_window, &m_paint); }
    CPaint(const CPaint&) = delete;
    CPaint& operator=(const CPaint&) = delete;

    HDC Dc() const { return m_dc; }

  private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc = nullptr;
};

// A menu, or a popup made for one use: DestroyMenu.
class CMenuHandle {
  public:
    explicit CMenuHandle(HMENU menu = nullptr) : m_menu(menu) {}
    ~CMenuHandle() {
        if (m_menu) {
            ::DestroyMenu(m_menu);
        }
    }
    CMenuHandle(const CMenuHandle&) = delete;
    CMenuHandle& operator=(const CMenuHandle&) = delete;

    HMENU Get() const { return m_menu; }

  private:
    HMENU m_menu;
};

// A window of ours that goes with its owner object: DestroyWindow.
class CWindowHandle {
  public:
    CWindowHandle() = default;
    explicit CWindowHandle(HWND window) : m_window(window) {}
    ~CWindowHandle() { Reset(); }
    CWindowHandle(const CWindowHandle&) = delete;
    CWindowHandle& operator=(const CWindowHandle&) = delete;

    HWND Get() const { return m_window; }
    void Reset(HWND window = nullptr) {
        if (m_window && ::IsWindow(m_window)) {
            ::DestroyWindow(m_window);
        }
        m_window = window;
    }

  private:
    HWND m_window = nullptr;
};
