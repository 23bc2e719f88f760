#include "ui/qt/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// The condensed cut of the font's face, where the desktop has one (DejaVu Sans Condensed for
// DejaVu Sans, Debian's sans face).
void PreferCondensed(QFont& font) {
    const QStringList styles = QFontDatabase::styles(QFontInfo(font).family());
    if (std::any_of(styles.begin(), styles.end(),
                    [](const QString& style) { return style.contains("Condensed"); })) {
        font.setStretch(QFont::SemiCondensed);
    }
}

}  // namespace

QFont DialogFont(const QFont& desktop, double baseX, double baseY) {
    static const QString kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QFont font = desktop;
    PreferCondensed(font);
    for (double points = 8; points > 4; points -= 0.25) {
        font.setPointSizeF(points);
        const QFontMetrics metrics(font);
        const int unitX = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
        if (unitX <= baseX && metrics.height() <= baseY) {
            break;
        }
    }
    return font;
}

QFont CustomTextFont(const TextStyle& style, double factor) {
    QFont font(QString::fromStdString(style.face));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(style.weight, 1, 1000)));
    font.setItalic(style.italic);
    PreferCondensed(font);
    // The height is the character cell's (ascent and descent), as the platform's fonts are sized.
    const int height = std::max(1, style.height);
    font.setPixelSize(height);
    const int cell = QFontMetrics(font).height();
    const int pixels = cell > height ? std::max(1, height * height / cell) : height;
    // Whole pixels; the small addition keeps a factor made of two whole sizes exact.
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(pixels * factor + 1e-6))));
    return font;
}

double CaptionFitFactor(const std::vector<std::pair<QString, QSize>>& captions) {
    QFont font = CustomTextFont(TextStyle{}, 1);
    const int full = font.pixelSize();
    for (int pixels = full; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (std::all_of(captions.begin(), captions.end(), [&](const auto& caption) {
                return metrics.horizontalAdvance(caption.first) <= caption.second.width() &&
                       metrics.height() <= caption.second.height();
            })) {
            return static_cast<double>(pixels) / full;
        }
    }
    return 1.0 / full;
}
