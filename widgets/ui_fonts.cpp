/*
 * Builds the UI fonts, sized in pixels from a point size and the device's logical DPI.
 * UiFontPixelHeight divides the points by the horizontal scale (dpiX / 96), truncates, then
 * converts to pixels at dpiY / 72 through MulDiv. MakeFont applies that height with the table's
 * faces at normal weight, never below 1 pixel. Create and ForDevice build the seven sizes.
 */
#include "widgets/ui_fonts.h"

#include <QPaintDevice>
#include <cmath>

#include "texts/ui_texts.h"

namespace tavrilo {
namespace {

// MulDiv: a * b / c computed in 64 bits and rounded half away from zero.
int MulDiv(int a, int b, int c) {
    // Division by zero yields -1, which MakeFont then raises to 1 pixel.
    if (c == 0) {
        return -1;
    }
    // Example: MulDiv(7, 1, 2) is (7 + 1) / 2 = 4, and MulDiv(-7, 1, 2) is -4.
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude =
        (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QFont MakeFont(int points, int dpiX, int dpiY) {
    QFont font;
    font.setFamilies(UiFontFamilies());
    font.setPixelSize(std::max(1, UiFontPixelHeight(points, dpiX, dpiY)));
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

int UiFontPixelHeight(int points, int dpiX, int dpiY) {
    const double scale = dpiX / 96.0;
    // A dpiX of 0 or less skips the scaling and uses the points as given.
    const int scaledPoints = scale > 0 ? static_cast<int>(std::trunc(points / scale)) : points;
    // Example: 10 points at 144 DPI gives trunc(10 / 1.5) = 6, then MulDiv(6, 144, 72) = 12. At 96
    // DPI it gives MulDiv(10, 96, 72) = 13.
    return MulDiv(scaledPoints, dpiY, 72);
}

QStringList UiFontFamilies() {
    QStringList families;
    for (const std::string_view face : UiFontFaces()) {
        families.append(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
    }
    return families;
}

UiFonts UiFonts::Create(int dpiX, int dpiY) {
    return UiFonts{MakeFont(9, dpiX, dpiY),  MakeFont(10, dpiX, dpiY), MakeFont(12, dpiX, dpiY),
                   MakeFont(13, dpiX, dpiY), MakeFont(15, dpiX, dpiY), MakeFont(17, dpiX, dpiY),
                   MakeFont(22, dpiX, dpiY)};
}

UiFonts UiFonts::ForDevice(const QPaintDevice& device) {
    return Create(device.logicalDpiX(), device.logicalDpiY());
}

}  // namespace tavrilo
