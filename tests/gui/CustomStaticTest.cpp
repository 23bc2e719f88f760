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

// A text too long for the control shows the lines that fit whole (or, with elide, one line that
// ends in an ellipsis) and is the control's tooltip; a text that fits shows as it is.
TEST_F(CustomStaticTest, ShowsTheLinesThatFitWholeAndTheFullTextAsItsTooltip) {
    struct Case {
        QString text;
        bool elide;
        qsizetype lines;  // shown
        bool whole;
    };
    const QString longName = "Telef\u00f3nica O2 Deutschland GmbH und Co. OHG";
    const QString longWord = "Donaudampfschifffahrtsgesellschaftskapit\u00e4n";
    const Case cases[] = {
        {"Telekom.de", false, 1, true}, {"Telekom.de", true, 1, true},
        {longName, false, 2, false},  // two lines fit the control's height
        {longName, true, 1, false},     {longWord, false, 1, false},
        {"", false, 0, true},
    };
    const QFontMetrics metrics(text->Font());
    ASSERT_EQ(text->height() / metrics.height(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.elide ? " elided" : ""));
        TextStyle style = text->Style();
        style.elide = c.elide;
        text->SetStyle(style);
        text->SetText(c.text);
        const QStringList& lines = text->ShownLines();
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(text->IsWhole(), c.whole);
        EXPECT_EQ(text->toolTip(), c.whole ? QString() : c.text);
        if (c.whole) {
            EXPECT_EQ(lines.join(' '), c.text);
        }
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), text->width()) << line.toStdString();
            // A line cut short ends in an ellipsis; a wrapped one is the text's next words.
            if (!c.text.contains(line)) {
                EXPECT_TRUE(line.endsWith(QChar(0x2026))) << line.toStdString();
            }
        }
        // What the control paints is those lines.
        EXPECT_EQ(InkedColumns() > 0, c.lines > 0);
    }
}
