/*
 * Generates repeatable synthetic photos as JpegPicture row callbacks, so each pixel is computed
 * only when the writer asks for its row. Each scene function maps a normalised point to a colour
 * by painting layers in order, and later tests overwrite earlier ones. upright samples a scene at
 * pixel centres. parcelPhotoTurned samples the parcel scene through a quarter-turn mapping
 * instead. put adds hash-based grain and clamps each channel to a byte.
 */
#include "Photos.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Rgb {
    double r, g, b;
};

// t is clamped to 0..1, so callers may pass raw ratios such as v / 0.6: at v = 0.9 that is 1.5,
// which yields b exactly.
Rgb mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A fixed hash for film grain, so every build writes the same bytes.
double grain(int x, int y)
{
    // Pure integer mixing with no state, so a given pixel always gets the same noise; the low byte
    // 0 maps to -0.5 and 255 to +0.5.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xff) / 255.0 - 0.5;
}

void put(std::uint8_t* px, Rgb c, int x, int y, double noise = 6.0)
{
    // With the default noise of 6, each channel moves by at most 3 levels, and all three channels
    // get the same offset.
    const double n = grain(x, y) * noise;
    // Clamping before the cast keeps a value such as 257 at 255 instead of letting it wrap around.
    px[0] = std::uint8_t(std::clamp(c.r + n, 0.0, 255.0));
    px[1] = std::uint8_t(std::clamp(c.g + n, 0.0, 255.0));
    px[2] = std::uint8_t(std::clamp(c.b + n, 0.0, 255.0));
}

bool inBox(double u, double v, double x0, double y0, double x1, double y1)
{
    // The box is half-open on the right and bottom, so adjoining boxes never share a column or
    // row.
    return u >= x0 && u < x1 && v >= y0 && v < y1;
}

// Scenes take normalised coordinates (u across, v down, both 0..1) and the
// aspect ratio, and give the colour there.
Rgb siteScene(double u, double v)
{
    const Rgb skyTop{70, 120, 200}, skyLow{190, 215, 240};
    // The sky reaches skyLow at v = 0.6 and stays at that colour below it, because mix clamps.
    Rgb c = mix(skyTop, skyLow, v / 0.6);
    // Weighting the vertical offset by 0.75 makes the sun round on a 4:3 picture: on 4000 x 3000,
    // du across is 4000 du pixels, and dv down is 3000 dv = 4000 (0.75 dv) pixels.
    const double sun = std::hypot(u - 0.8, (v - 0.18) * 0.75);
    // Inside 0.06 the sun is flat; between 0.06 and 0.12 its glow fades linearly into the sky.
    if (sun < 0.06)
        c = {255, 240, 190};
    else if (sun < 0.12)
        c = mix({255, 230, 170}, c, (sun - 0.06) / 0.06);
    // Two sines of different frequency give an irregular skyline around v = 0.55 that swings by up
    // to 0.08.
    const double hill = 0.55 + 0.05 * std::sin(u * 9.0) + 0.03 * std::sin(u * 23.0 + 1.0);
    if (v > hill)
        c = mix({90, 150, 70}, {50, 100, 40}, (v - hill) / (1.0 - hill));
    // The building under construction, with its scaffold and window rows.
    if (inBox(u, v, 0.18, 0.32, 0.52, 0.78)) {
        c = {200, 190, 175};
        // fmod repeats the window test every 0.085 across and every 0.1 down; each window fills
        // 0.02..0.06 by 0.03..0.08 of its cell.
        if (inBox(std::fmod(u - 0.18, 0.085), std::fmod(v - 0.32, 0.1), 0.02, 0.03, 0.06, 0.08))
            c = {60, 80, 110};
        // Scaffold lines run every 0.0425 across and every 0.05 down, are 0.004 wide and are drawn
        // over the windows.
        if (std::fmod(u - 0.18, 0.0425) < 0.004 || std::fmod(v - 0.32, 0.05) < 0.004)
            c = mix(c, {150, 110, 60}, 0.8);
    }
    // A crane.
    if (inBox(u, v, 0.6, 0.12, 0.615, 0.7) || inBox(u, v, 0.45, 0.12, 0.85, 0.135))
        c = {230, 180, 30};
    // Because it is painted last, the ground strip covers hill, building and crane below v = 0.85.
    if (v > 0.85)
        c = mix({150, 130, 100}, {120, 100, 80}, (v - 0.85) / 0.15);
    return c;
}

Rgb parcelScene(double u, double v)
{
    Rgb c = mix({210, 205, 195}, {170, 165, 155}, v);
    if (v > 0.7)
        c = mix({120, 120, 125}, {90, 90, 95}, (v - 0.7) / 0.3);
    if (inBox(u, v, 0.15, 0.72, 0.85, 0.8))
        c = std::fmod(u * 10, 1.0) < 0.5 ? Rgb{170, 130, 80} : Rgb{150, 110, 65};
    if (inBox(u, v, 0.22, 0.3, 0.78, 0.72)) {
        c = mix({200, 160, 110}, {175, 135, 90}, (u - 0.22) / 0.56);
        if (inBox(u, v, 0.47, 0.3, 0.53, 0.72))
            c = {225, 200, 150};  // tape
        if (inBox(u, v, 0.3, 0.4, 0.45, 0.5))
            c = {245, 245, 240};  // label
    }
    // An arrow that points up when the picture is shown the right way round.
    if (inBox(u, v, 0.62, 0.45, 0.68, 0.62) || (v > 0.36 && v < 0.45 && std::abs(u - 0.65) < (v - 0.36) * 0.9))
        c = {30, 30, 30};
    return c;
}

Rgb officeScene(double u, double v)
{
    Rgb c = mix({235, 230, 215}, {215, 208, 190}, v);
    if (inBox(u, v, 0.55, 0.12, 0.9, 0.55)) {
        c = mix({150, 200, 240}, {220, 235, 250}, (v - 0.12) / 0.43);
        if (std::abs(u - 0.725) < 0.006 || std::abs(v - 0.335) < 0.006)
            c = {245, 245, 245};
    }
    if (v > 0.78)
        c = mix({140, 95, 60}, {110, 75, 45}, (v - 0.78) / 0.22);
    if (inBox(u, v, 0.1, 0.6, 0.5, 0.64) || inBox(u, v, 0.13, 0.64, 0.16, 0.9) || inBox(u, v, 0.44, 0.64, 0.47, 0.9))
        c = {90, 60, 40};
    if (inBox(u, v, 0.22, 0.42, 0.38, 0.58))
        c = {30, 35, 45};
    if (inBox(u, v, 0.23, 0.43, 0.37, 0.56))
        c = mix({60, 110, 170}, {120, 170, 210}, (u - 0.23) / 0.14);
    return c;
}

Rgb shopFrontScene(double u, double v)
{
    Rgb c = mix({120, 160, 210}, {200, 220, 235}, v / 0.3);
    if (v > 0.2)
        c = {180, 80, 60};  // brick front
    if (v > 0.2 && std::fmod(v * 40, 1.0) < 0.08)
        c = {210, 200, 190};
    if (inBox(u, v, 0.05, 0.3, 0.95, 0.42))
        c = std::fmod(u * 14, 1.0) < 0.5 ? Rgb{40, 120, 70} : Rgb{240, 240, 230};  // awning
    if (inBox(u, v, 0.1, 0.46, 0.6, 0.9))
        c = mix({40, 60, 80}, {110, 140, 160}, (u - 0.1) / 0.5);  // window
    if (inBox(u, v, 0.68, 0.46, 0.88, 0.95))
        c = {70, 45, 30};  // door
    if (v > 0.95)
        c = {130, 130, 130};
    return c;
}

Rgb referenceScene(double u, double v)
{
    Rgb c = mix({250, 250, 250}, {225, 225, 230}, u * 0.5 + v * 0.5);
    const double cx[] = {0.25, 0.5, 0.75}, cy[] = {0.35, 0.65, 0.35};
    const Rgb colour[] = {{220, 60, 50}, {50, 160, 80}, {50, 90, 200}};
    // Each disc keeps 75 % of its own colour and 25 % of what lies beneath, so where discs overlap
    // the later one dominates.
    for (int i = 0; i < 3; ++i)
        if (std::hypot(u - cx[i], (v - cy[i]) * 0.75) < 0.16)
            c = mix(colour[i], c, 0.25);
    if (std::fmod(u * 20, 1.0) < 0.03 || std::fmod(v * 15, 1.0) < 0.04)
        c = mix(c, {160, 160, 170}, 0.5);
    return c;
}

template <class Scene>
JpegPicture upright(int width, int height, Scene scene)
{
    JpegPicture p;
    p.width = width;
    p.height = height;
    // Captures width, height and scene by value, so the picture stays usable after upright
    // returns; (x + 0.5) / width hits pixel centres, for example x = 0 of 4000 gives u = 0.000125.
    p.row = [=](int y, std::uint8_t* rgb) {
        for (int x = 0; x < width; ++x)
            put(rgb + 3 * x, scene((x + 0.5) / width, (y + 0.5) / height), x, y);
    };
    return p;
}

}  // namespace

JpegPicture sitePhoto(int width, int height) { return upright(width, height, siteScene); }

JpegPicture parcelPhotoTurned(int uprightWidth, int uprightHeight)
{
    // Orientation 6: the viewer turns the stored picture a quarter to the
    // right, so stored pixel (sx, sy) shows at (H - 1 - sy, sx) with H the
    // stored height (= the upright width).
    JpegPicture p;
    // The stored size swaps the upright one: 900 x 1200 upright is stored 1200 wide and 900 tall.
    p.width = uprightHeight;
    p.height = uprightWidth;
    p.exifOrientation = 6;
    p.row = [=](int sy, std::uint8_t* rgb) {
        for (int sx = 0; sx < uprightHeight; ++sx) {
            // Stored row sy is upright column uprightWidth - 1 - sy, so row 0 of a 900-wide
            // picture holds column 899, its right edge; stored column sx is upright row sx.
            const int x = uprightWidth - 1 - sy, y = sx;
            // Grain is keyed to stored coordinates, so the noise follows the stored pixels rather
            // than the upright ones.
            put(rgb + 3 * sx, parcelScene((x + 0.5) / uprightWidth, (y + 0.5) / uprightHeight), sx, sy);
        }
    };
    return p;
}

JpegPicture officePhoto(int width, int height) { return upright(width, height, officeScene); }
JpegPicture shopFrontPhoto(int width, int height) { return upright(width, height, shopFrontScene); }
JpegPicture referencePhoto(int width, int height) { return upright(width, height, referenceScene); }
