#include "ui/qt/CustomStatic.h"

#include <QPainter>
#include <QTextLayout>

#include "ui/qt/Fonts.h"

CCustomStatic::CCustomStatic(QWidget* parent) : QWidget(parent) {
    UpdateFont();
    // Transparent: the parent paints the background under every repaint of this control.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void CCustomStatic::SetText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        Layout();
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
    Layout();
}

void CCustomStatic::Layout() {
    m_lines.clear();
    m_bWhole = true;
    const QFontMetrics metrics(m_font);
    const int width = std::max(1, this->width());
    if (m_text.isEmpty()) {
        // nothing to show
    } else if (m_style.elide) {
        QString line = m_text;
        line.replace('\n', ' ');
        m_lines << metrics.elidedText(line, Qt::ElideRight, width);
        m_bWhole = m_lines.front() == line;
    } else {
        QString text = m_text;
        text.replace('\n', QChar::LineSeparator);
        QTextLayout layout(text, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            m_lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // The lines that fit whole; the first one at least, cut at the control's edge.
        const qsizetype fitting = std::max(1, height() / metrics.height());
        if (m_lines.size() > fitting) {
            m_lines.resize(fitting);
            m_bWhole = false;
        }
        for (QString& line : m_lines) {
            // A word longer than the control is cut where it would leave it.
            if (metrics.horizontalAdvance(line) > width) {
                line = metrics.elidedText(line, Qt::ElideRight, width);
                m_bWhole = false;
            }
        }
    }
    setToolTip(m_bWhole ? QString() : m_text);
}

void CCustomStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (m_style.center) {
        horizontal = Qt::AlignHCenter;
    } else if (m_style.right) {
        horizontal = Qt::AlignRight;
    }
    painter.setFont(m_font);
    painter.setPen(QColor(static_cast<QRgb>(m_style.colour & 0xFFFFFF)));
    // Without Qt::TextShowMnemonic an '&' is an ordinary character.
    const int lineHeight = QFontMetrics(m_font).height();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        painter.drawText(QRect(0, static_cast<int>(i) * lineHeight, width(), lineHeight),
                         static_cast<int>(horizontal | Qt::AlignTop | Qt::TextSingleLine),
                         m_lines[i]);
    }
}
