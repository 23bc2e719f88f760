#pragma once

#include <QFont>
#include <vector>

#include "ui/TextFit.h"
#include "ui/UmbrixView.h"

// The window's fonts on a Linux desktop. The template and the custom texts were laid out for
// another platform's faces, whose characters are narrower than those of a Linux sans face: the
// window takes the face's condensed cut where the desktop has one (a squeezed face is never
// made up), at sizes at which the template's texts fit their controls.

// The dialog font for dialog units of the given base (in pixels): the desktop's face at 8 points
// or, where its units come out larger than the base, at the largest size whose units fit. Units
// are measured as Windows measures them on its dialog font: the average width of the 52 letters,
// rounded, and the height of a line.
QFont DialogFont(const QFont& desktop, double baseX, double baseY);

// The font of a custom text: the style's face (the desktop's where it lacks that one) in the
// size whose character cell is the style's height, times factor (at most 1).
QFont CustomTextFont(const TextStyle& style, double factor);

// The factor for CustomTextFont at which each caption (its text and control's size) fits in one
// line with the captions' style (the default one): the largest, at most 1, in whole pixels.
double CaptionFitFactor(const std::vector<Caption>& captions);
