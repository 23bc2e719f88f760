#include <gtest/gtest.h>

#include <QImage>

#include "ui/qt/CustomStatic.h"

namespace {

constexpr QRgb kBackground = qRgb(0xFF, 0x00, 0xFF);

// A custom text on a parent of a plain colour, painted as the screen would show it.
class CustomStaticTest : public ::testing::Test {
  protected:
    CustomStaticTest() {
        parent.resize(200, 60);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(kBackground));
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        text->setGeometry(10, 10, 180, 40);
        TextStyle style;
        style.colour = 0x008000;
        style.height = 20;
        style.weight = 900;
        text->SetStyle(style);
    }
    QImage Painted() { return parent.grab(text->geometry()).toImage(); }
    // Columns of the painting with anything but the background in them.
    int InkedColumns() {
        const QImage image = Painted();
        int columns = 0;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != kBackground) {
                    ++columns;
                    break;
                }
            }
        }
        return columns;
    }

    QWidget parent;
    CCustomStatic* text = new CCustomStatic(&parent);
};

}  // namespace

TEST_F(CustomStaticTest, PaintsItsTextOnTheParentAndLeavesNothingOfAnOldText) {
    const QImage empty = Painted();
    EXPECT_EQ(empty.pixel(0, 0), kBackground);  // transparent: the parent shows through

    text->SetText("Telekom.de");
    const QImage written = Painted();
    EXPECT_NE(written, empty);
    EXPECT_EQ(written.pixel(written.width() - 1, written.height() - 1), kBackground);
    bool green = false;
    for (int x = 0; x < written.width() && !green; ++x) {
        for (int y = 0; y < written.height() && !green; ++y) {
            const QColor pixel = written.pixelColor(x, y);
            green = pixel.green() > 100 && pixel.red() < 60 && pixel.blue() < 60;
        }
    }
    EXPECT_TRUE(green) << "drawn in its colour";

    text->SetText("1");
    EXPECT_LT(InkedColumns(), 20);  // the longer old text is gone
    text->SetText("");
    EXPECT_EQ(Painted(), empty);
}

TEST_F(CustomStaticTest, DrawsAnAmpersandAsItself) {
    // As a mnemonic, "&&" would be one '&' and "&&&&" two.
    text->SetText("&&");
    const int two = InkedColumns();
    text->SetText("&&&&");
    const int four = InkedColumns();
    EXPECT_GT(two, 0);
    EXPECT_GT(four, two * 3 / 2);
}

TEST_F(CustomStaticTest, AlignsRightAndCentredAsItsStyleSays) {
    text->SetText("0");
    const auto firstInk = [&] {
        const QImage image = Painted();
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != kBackground) {
                    return x;
                }
            }
        }
        return -1;
    };
    const int left = firstInk();
    TextStyle style = text->Style();
    style.center = true;
    text->SetStyle(style);
    const int centred = firstInk();
    style.center = false;
    style.right = true;
    text->SetStyle(style);
    const int right = firstInk();
    EXPECT_LT(left, 10);
    EXPECT_GT(centred, 60);
    EXPECT_GT(right, centred + 40);
}
