#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/UmbrixView.h"

// A text that paints itself in its own face, pixel height, weight and colour, on whatever lies
// beneath it (no background of its own). '&' is drawn as itself. It wraps at word boundaries and
// shows the lines that fit whole, or with elide one line that ends in an ellipsis; nothing is
// painted outside the control, and a text that is not shown whole is the control's tooltip.
// Each new text repaints the whole control, so nothing of an old text stays behind.
class CCustomStatic : public QWidget {
    Q_OBJECT

  public:
    explicit CCustomStatic(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    void SetStyle(const TextStyle& style);
    const TextStyle& Style() const { return m_style; }
    // The desktop's size of the style's height (see CustomTextFont).
    void SetSizeFactor(double factor);
    const QFont& Font() const { return m_font; }
    // The lines as painted; whole when they are the text as it is.
    const QStringList& ShownLines() const { return m_lines; }
    bool IsWhole() const { return m_bWhole; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateFont();
    // Cuts the text into the lines shown, and sets the tooltip.
    void Layout();

    QString m_text;
    TextStyle m_style;
    double m_sizeFactor = 1;
    QFont m_font;
    QStringList m_lines;
    bool m_bWhole = true;
};
