#pragma once

#include <QWidget>

#include "ui/UmbrixView.h"

// A text that paints itself in its own face, pixel height, weight and colour, on whatever lies
// beneath it (no background of its own). '&' is drawn as itself. Each new text repaints the
// whole control, so nothing of an old text stays behind.
class CCustomStatic : public QWidget {
    Q_OBJECT

  public:
    explicit CCustomStatic(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    void SetStyle(const TextStyle& style);
    const TextStyle& Style() const { return m_style; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void UpdateFont();

    QString m_text;
    TextStyle m_style;
    QFont m_font;
};

// Maps the window's font faces to faces that a Linux desktop has. Once, before any window.
void InstallFontSubstitutes();
