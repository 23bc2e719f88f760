/*
 * A self-painted label: FitText cuts the text into lines whenever the text, the font or the size
 * changes, and paintEvent only draws the stored lines, one font line height apart. The style and
 * the size factor give the font through CustomTextFont. Layout also sets the full text as the
 * tooltip when not all of it fits.
 */
#include "ui/qt/CustomStatic.h"

#include <QPainter>

#include "ui/TextFit.h"
#include "ui/qt/Fonts.h"

CCustomStatic::CCustomStatic(QWidget* parent) : QWidget(parent) {
    // The default style at factor 1 gives the first font and an empty layout.
    UpdateFont();
    // Transparent: the parent paints the background under every repaint of this control.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void CCustomStatic::SetText(const QString& text) {
    // The same text again causes no new layout and no repaint.
    if (text != m_text) {
        m_text = text;
        // The layout comes before update, so the repaint draws the new lines.
        Layout();
        update();
    }
}

void CCustomStatic::SetStyle(const TextStyle& style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    // UpdateFont lays the text out again, since the line breaks depend on the font.
    UpdateFont();
    update();
}

void CCustomStatic::SetSizeFactor(double factor) {
    if (factor != m_sizeFactor) {
        m_sizeFactor = factor;
        UpdateFont();
        update();
    }
}

void CCustomStatic::UpdateFont() {
    m_font = CustomTextFont(m_style, m_sizeFactor);
    Layout();
}

void CCustomStatic::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width or height changes where lines break and how many fit.
    Layout();
}

void CCustomStatic::Layout() {
    const QFontMetrics metrics(m_font);
    // FitText measures and elides through these functions, in this font. The lambdas hold metrics
    // by reference, so they are only valid during this call.
    const TextMeasure measure{
        [&metrics](const std::string& text) {
            return metrics.horizontalAdvance(QString::fromStdString(text));
        },
        [&metrics](const std::string& text, int width) {
            return metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, width)
                .toStdString();
        }};
    // The line height passed here is the same one paintEvent steps by.
    const FittedText fitted =
        FitText(m_text.toStdString(), width(), height(), metrics.height(), m_style.elide, measure);
    m_lines.clear();
    for (const std::string& line : fitted.lines) {
        m_lines << QString::fromStdString(line);
    }
    m_bWhole = fitted.whole;
    // An empty string removes the tooltip when the whole text is shown.
    setToolTip(m_bWhole ? QString() : m_text);
}

void CCustomStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Qt::Alignment horizontal = Qt::AlignLeft;
    // center wins over right when both are set.
    if (m_style.center) {
        horizontal = Qt::AlignHCenter;
    } else if (m_style.right) {
        horizontal = Qt::AlignRight;
    }
    painter.setFont(m_font);
    // Only the low 24 bits of colour are used, and the text is drawn opaque.
    painter.setPen(QColor(static_cast<QRgb>(m_style.colour & 0xFFFFFF)));
    // Without Qt::TextShowMnemonic an '&' is an ordinary character.
    const int lineHeight = QFontMetrics(m_font).height();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // Each line gets its own box: with a line height of 15, the third line (i = 2) is drawn
        // from y = 30.
        painter.drawText(QRect(0, static_cast<int>(i) * lineHeight, width(), lineHeight),
                         static_cast<int>(horizontal | Qt::AlignTop | Qt::TextSingleLine),
                         m_lines[i]);
    }
}
