#include "ui/qt/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "ui/DialogTemplate.h"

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
    const DialogUnits units{baseX, baseY};
    QFont font = desktop;
    PreferCondensed(font);
    for (double points = 8; points > 4; points -= 0.25) {
        font.setPointSizeF(points);
        const QFontMetrics metrics(font);
        if (units.Covers(metrics.horizontalAdvance(DialogUnits::kLetters), metrics.height())) {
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

double CaptionFitFactor(const std::vector<Caption>& captions) {
    QFont font = CustomTextFont(TextStyle{}, 1);
    return ::CaptionFitFactor(
        captions, font.pixelSize(), [&font](int pixels, const std::string& text) {
            font.setPixelSize(pixels);
            const QFontMetrics metrics(font);
            return std::pair{metrics.horizontalAdvance(QString::fromStdString(text)),
                             metrics.height()};
        });
}
