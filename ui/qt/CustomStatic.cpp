#include "ui/qt/CustomStatic.h"

#include <QPainter>

CCustomStatic::CCustomStatic(QWidget* parent) : QWidget(parent) {
    UpdateFont();
    // Transparent: the parent paints the background under every repaint of this control.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void CCustomStatic::SetText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        update();
    }
}

void CCustomStatic::SetStyle(const TextStyle& style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    UpdateFont();
    update();
}

void CCustomStatic::UpdateFont() {
    // The height is the character cell's (ascent and descent), as the platform's fonts are
    // sized; a face missing here falls back to a narrow one (see InstallFontSubstitutes).
    const int height = std::max(1, m_style.height);
    m_font = QFont(QString::fromStdString(m_style.face));
    m_font.setPixelSize(height);
    m_font.setWeight(static_cast<QFont::Weight>(std::clamp(m_style.weight, 1, 1000)));
    m_font.setItalic(m_style.italic);
    const int cell = QFontMetrics(m_font).height();
    if (cell > height) {
        m_font.setPixelSize(std::max(1, height * height / cell));
    }
}

void InstallFontSubstitutes() {
    // The faces the window names are another platform's; Linux faces of like width stand in.
    QFont::insertSubstitutions("Segoe UI", {"DejaVu Sans Condensed", "Liberation Sans"});
}

void CCustomStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (m_style.center) {
        horizontal = Qt::AlignHCenter;
    } else if (m_style.right) {
        horizontal = Qt::AlignRight;
    }
    // Without Qt::TextShowMnemonic an '&' is an ordinary character.
    const int flags = static_cast<int>(horizontal | Qt::AlignTop | Qt::TextWordWrap);
    // Linux faces run wider than the ones the window was laid out for: a text that would be cut
    // off at the control's edges is drawn somewhat smaller instead.
    QFont font = m_font;
    const int smallest = std::max(1, font.pixelSize() * 6 / 10);
    while (font.pixelSize() > smallest) {
        const QRect needed = QFontMetrics(font).boundingRect(rect(), flags, m_text);
        if (needed.width() <= width() && needed.height() <= height()) {
            break;
        }
        font.setPixelSize(font.pixelSize() - 1);
    }
    painter.setFont(font);
    painter.setPen(QColor(static_cast<QRgb>(m_style.colour & 0xFFFFFF)));
    painter.drawText(rect(), flags, m_text);
}
