// The shipped pictures, drawn from code: change a colour or a shape here and
// run the "media" target to regenerate filesystem/zadu12/media and modelico.
#include "pictures.h"

#include <cmath>

namespace gen {
namespace {

// ---------------------------------------------------------------- palette
const Rgba BG_TOP = hex(0x1C2634), BG_BOTTOM = hex(0x0B0F15);
const Rgba HEAD_TOP = hex(0x243142), HEAD_BOTTOM = hex(0x1B2532);
const Rgba PLATE_TOP = hex(0x34465C), PLATE_BOTTOM = hex(0x253345);
const Rgba PLATE_EDGE = hex(0x4B6080);
const Rgba PRESS_TOP = hex(0x3AA4FF), PRESS_BOTTOM = hex(0x1C6CC4);
const Rgba PRESS_EDGE = hex(0x78C0FF);
const Rgba FIELD = hex(0x0E141C), FIELD_EDGE = hex(0x3A4B62);
const Rgba ACCENT = hex(0x2F9BFF);
const Rgba INK = hex(0xE3EBF3), INK_DIM = hex(0x8FA3B8);
const Rgba GREEN = hex(0x3DDC84), RED = hex(0xFF5A5A), AMBER = hex(0xFFB020);
const Rgba UNLIT = hex(0x3A4A5E);

const char *SANS = "DejaVuSans.ttf";
const char *BOLD = "DejaVuSans-Bold.ttf";
const char *COND_BOLD = "DejaVuSansCondensed-Bold.ttf";

// Scales about the origin first and then shifts, so dx and dy are canvas pixels whatever s is. The
// points come in by value, which leaves the caller's shape as it was.
std::vector<Vec> moved(std::vector<Vec> pts, float dx, float dy, float s = 1) {
    for (auto &p : pts) p = {p.x * s + dx, p.y * s + dy};
    return pts;
}

// A raised plate: the look shared by buttons, icons and arrows.
void plate(Canvas &c, float x, float y, float w, float h, float r, bool pressed) {
    // The full shape goes down in the edge colour and a copy one pixel smaller on each side covers
    // it, which leaves a one-pixel rim. The inner radius shrinks by one to keep the rim even round
    // the corners, so r must be at least 1.
    c.fill(round_rect(x, y, w, h, r), pressed ? PRESS_EDGE : PLATE_EDGE);
    c.fill(round_rect(x + 1, y + 1, w - 2, h - 2, r - 1),
           vgradient(y, pressed ? PRESS_TOP : PLATE_TOP, y + h, pressed ? PRESS_BOTTOM : PLATE_BOTTOM));
    // Thin light along the top edge gives the plate its lift.
    c.fill(intersect(round_rect(x + 1, y + 1, w - 2, h - 2, r - 1), round_rect(x, y, w, 2.5f, 1)),
           Rgba{1, 1, 1, 0.12f});
}

// ---------------------------------------------------------------- screen
void background(Canvas &c) {
    // The gradient starts below the header band, which is painted over it later. This first coat
    // is opaque, so the glow and the translucent line have something to blend with.
    c.fill_all(vgradient(36, BG_TOP, 272, BG_BOTTOM));
    // A soft glow in the upper right keeps large empty areas from looking flat.
    c.fill_all([](float x, float y) {
        float d = std::sqrt((x - 400) * (x - 400) + (y - 40) * (y - 40));
        // The glow has alpha 0.10 at (400, 40), 0.05 at 165 pixels from there and nothing from 330
        // pixels on, where max keeps alpha from turning negative.
        float a = std::max(0.0f, 1 - d / 330) * 0.10f;
        return Rgba{0.25f, 0.55f, 1.0f, a};
    });
    // The rectangle begins outside the canvas, so of its edges just the lower one, at y = 36,
    // shows. The accent line then tints its last row, row 35.
    c.fill(round_rect(-10, -10, 500, 46, 0), vgradient(0, HEAD_TOP, 35, HEAD_BOTTOM));
    c.fill(round_rect(0, 35, 480, 1, 0), Rgba{ACCENT.r, ACCENT.g, ACCENT.b, 0.55f});
}

void splash(Canvas &c) {
    float w = (float)c.width(), h = (float)c.height();
    c.fill(round_rect(0, 0, w, h, 18), hex(0x3B5A80));
    c.fill(round_rect(1.5f, 1.5f, w - 3, h - 3, 16.5f), vgradient(0, hex(0x22324A), h, hex(0x111823)));
    // Mast and radio waves.
    float mx = 86, my = 70;
    Paint wave = vgradient(20, hex(0x6CC4FF), 140, ACCENT);
    c.fill(segment(mx, my + 8, mx, 150, 7), INK);
    c.fill(polygon({{mx - 22, 156}, {mx + 22, 156}, {mx + 12, 146}, {mx - 12, 146}}), INK);
    c.fill(circle(mx, my, 8), wave);
    for (int i = 1; i <= 3; i++) {
        // The radii are 23, 36 and 49. The wedges open to the right and left of the mast top and
        // cut each ring down to a pair of arcs; they reach 80 pixels out, past the largest ring.
        // Opacity falls from 1 to 0.82 and 0.64.
        float r = 10.0f + 13.0f * i;
        Sdf wedges = unite(polygon({{mx + 4, my}, {mx + 80, my - 70}, {mx + 80, my + 70}}),
                           polygon({{mx - 4, my}, {mx - 80, my + 70}, {mx - 80, my - 70}}));
        c.fill(intersect(ring(mx, my, r, 5), wedges), wave, 1.0f - 0.18f * (i - 1));
    }
    c.text("TARVIX", BOLD, 48, 262, 82, INK);
    // The rule spans 170 to 354, so its middle is 262, the centre used for both texts.
    c.fill(round_rect(170, 112, 184, 2, 1), ACCENT);
    c.text("multi-protocol RC transmitter", SANS, 13, 262, 134, INK_DIM);
}

// ---------------------------------------------------------------- widgets
void button(Canvas &c) {
    // The canvas holds two looks stacked, normal above pressed, so its height must be twice the
    // button's. Buttons 24 pixels tall get radius 6 and 16-pixel ones 4.5, which leaves those 7
    // pixels of straight side.
    float w = (float)c.width(), h = c.height() / 2.0f;
    float r = h >= 24 ? 6 : 4.5f;
    plate(c, 0, 0, w, h, r, false);
    plate(c, 0, h, w, h, r, true);
}

// Vertical measures are fixed for a 16-pixel strip and the width comes from the canvas, so one
// routine serves the different sizes. The pressable look has a brighter rim and a thin line near
// the bottom.
void spin(Canvas &c, bool pressable) {
    float w = (float)c.width();
    c.fill(round_rect(0, 0, w, 16, 4), pressable ? hex(0x2F6FB0) : FIELD_EDGE);
    c.fill(round_rect(1, 1, w - 2, 14, 3), vgradient(0, FIELD, 16, hex(0x151D28)));
    if (pressable) c.fill(round_rect(4, 13, w - 8, 1, 0.5f), Rgba{ACCENT.r, ACCENT.g, ACCENT.b, 0.6f});
}
// The add helper in pictures() takes functions that accept a canvas and nothing else, so
// spin_plain and spin_press fix the flag.
void spin_plain(Canvas &c) {
    spin(c, false);
}
void spin_press(Canvas &c) {
    spin(c, true);
}

// Up, down, right, left; normal looks on the top row, pressed below.
void arrows(Canvas &c) {
    // The triangle is given for a 16 by 16 cell centred on (8, 8). y grows downwards, so the tip
    // at 4.5 points up.
    const std::vector<Vec> up = {{8, 4.5f}, {12.5f, 10.5f}, {3.5f, 10.5f}};
    for (int k = 0; k < 4; k++)
        for (int p = 0; p < 2; p++) {
            float x = 16.0f * k, y = 16.0f * p;
            plate(c, x, y, 16, 16, 4, p == 1);
            std::vector<Vec> t = up;
            // Each point is turned about the cell centre. The tip has dx = 0 and dy = -3.5, which
            // lands at (8, 11.5) for down, (11.5, 8) for right and (4.5, 8) for left.
            for (auto &v : t) {
                float dx = v.x - 8, dy = v.y - 8;
                if (k == 1) dy = -dy;
                if (k == 2) v = {8 - dy, 8 + dx};
                if (k == 3) v = {8 + dy, 8 + dx};
                if (k < 2) v = {8 + dx, 8 + dy};
            }
            c.fill(polygon(moved(t, x, y)), INK);
        }
}

// ---------------------------------------------------------------- header icons (32 x 31, pressed below)
using Glyph = void (*)(Canvas &, float, float, Rgba);

// Draws the same icon twice on a 32 by 62 canvas. The plate covers y + 1 to y + 30 in its half, so
// the glyph is centred at y + 15.5. Glyph functions take that centre and draw by offsets from it.
void header_icon(Canvas &c, Glyph g) {
    for (int p = 0; p < 2; p++) {
        float y = 31.0f * p;
        plate(c, 1, y + 1, 30, 29, 7, p == 1);
        g(c, 16, y + 15.5f, INK);
    }
}

void g_back(Canvas &c, float x, float y, Rgba ink) {
    c.fill(segment(x - 7, y, x + 7, y, 2.6f), ink);
    c.fill(segment(x - 7, y, x - 2, y - 5, 2.6f), ink);
    c.fill(segment(x - 7, y, x - 2, y + 5, 2.6f), ink);
}
void g_gear(Canvas &c, float x, float y, Rgba ink) {
    // The teeth are spokes from the centre, so the hole has to be cut last or they would fill it
    // again. Building one shape first also avoids blending the soft edges of overlapping parts
    // twice.
    Sdf g = circle(x, y, 6.5f);
    for (int i = 0; i < 8; i++) {
        float a = i * 3.14159265f / 4;
        g = unite(g, segment(x, y, x + 9 * std::cos(a), y + 9 * std::sin(a), 3.4f));
    }
    c.fill(subtract(g, circle(x, y, 2.8f)), ink);
}
void g_prev(Canvas &c, float x, float y, Rgba ink) {
    c.fill(segment(x + 3, y - 7, x - 4, y, 3.2f), ink);
    c.fill(segment(x - 4, y, x + 3, y + 7, 3.2f), ink);
}
void g_next(Canvas &c, float x, float y, Rgba ink) {
    c.fill(segment(x - 3, y - 7, x + 4, y, 3.2f), ink);
    c.fill(segment(x + 4, y, x - 3, y + 7, 3.2f), ink);
}
void g_bars(Canvas &c, float x, float y, Rgba ink) {
    const float hs[4] = {6, 12, 9, 15};
    // The bars stand on y + 8, so a bar's top is that line less its height: the tallest starts at
    // y - 7.
    for (int i = 0; i < 4; i++) c.fill(round_rect(x - 9 + 5 * i, y + 8 - hs[i], 3.5f, hs[i], 1), ink);
    c.fill(round_rect(x - 10, y + 8, 20, 1.5f, 0.5f), ink);
}
// The outline runs round a centre at (0, 0) with the nose at -40. The left half mirrors the right
// in reverse order, so an edit to one side needs its twin on the other. g_model and plane both
// scale this shape, so a change shows in the header icon and on the model card.
const std::vector<Vec> plane_shape = {
    {0, -40}, {4, -34}, {5, -8},   {40, 0},   {40, 6},  {5, 4},  {4, 26},  {14, 32}, {14, 37}, {1, 36},
    {0, 38},  {-1, 36}, {-14, 37}, {-14, 32}, {-4, 26}, {-5, 4}, {-40, 6}, {-40, 0}, {-5, -8}, {-4, -34},
};
void g_model(Canvas &c, float x, float y, Rgba ink) {
    c.fill(polygon(moved(plane_shape, x, y, 0.3f)), ink);
}
void g_order(Canvas &c, float x, float y, Rgba ink) {
    c.fill(segment(x - 4, y - 7, x - 4, y + 7, 2.6f), ink);
    c.fill(polygon({{x - 4, y - 9}, {x - 9, y - 3}, {x + 1, y - 3}}), ink);
    c.fill(segment(x + 4, y - 7, x + 4, y + 7, 2.6f), ink);
    c.fill(polygon({{x + 4, y + 9}, {x - 1, y + 3}, {x + 9, y + 3}}), ink);
}
void g_add(Canvas &c, float x, float y, Rgba ink) {
    c.fill(outline(round_rect(x - 9, y - 9, 18, 18, 3), 1.6f), Rgba{ink.r, ink.g, ink.b, 0.6f});
    c.fill(segment(x - 5, y, x + 5, y, 2.8f), ink);
    c.fill(segment(x, y - 5, x, y + 5, 2.8f), ink);
}
void g_layout(Canvas &c, float x, float y, Rgba ink) {
    c.fill(round_rect(x - 9, y - 9, 8, 8, 2), ink);
    c.fill(round_rect(x + 1, y - 9, 8, 8, 2), ink);
    c.fill(round_rect(x - 9, y + 1, 18, 8, 2), ink);
}

// ---------------------------------------------------------------- header status pictures
void battery(Canvas &c) {
    c.fill(outline(round_rect(3, 3, 38, 16, 3.5f), 2), INK);
    c.fill(round_rect(41, 8, 4, 6, 1.5f), INK);
    // The case walls take 2 pixels, leaving 5 to 39 inside. Cells 7 wide at steps of 8.5 run from
    // 6 to 38.5 and so clear both walls.
    for (int i = 0; i < 4; i++) c.fill(round_rect(6 + 8.5f * i, 6, 7, 10, 1.5f), GREEN);
}

void txpower(Canvas &c) {
    const char *labels[8] = {"100µW", "300µW", "1mW", "3mW", "10mW", "30mW", "100mW", "150mW"};
    for (int i = 0; i < 8; i++) {
        float x = 48.0f * i;
        // Integer division spreads the eight settings over five bars: 1, 1, 2, 2, 3, 3, 4, 5. The
        // last setting alone lights the fifth bar, and its bars are amber.
        int lit = 1 + i * 4 / 7;
        // The header puts the battery 45 pixels to the right of this picture:
        // everything stays within those 45 columns.
        for (int b = 0; b < 5; b++) {
            float bh = 4 + 3.0f * b;
            c.fill(round_rect(x + 1 + 3 * b, 20 - bh, 2, bh, 0.5f),
                   b < lit ? (i == 7 ? AMBER : GREEN) : UNLIT);
        }
        // The bars end at x + 15. A label centred at x + 31 may reach 14 pixels to either side,
        // from 17 to 45.
        c.text(labels[i], COND_BOLD, 8, x + 31, 12, INK);
    }
}

// ---------------------------------------------------------------- toggle icons (32 x 31)
struct Toggle {
    const char *text;  // a short label, or nullptr for a drawn symbol
    // Used when text is null, so an entry needs one or the other. g_none here marks an empty slot.
    Glyph glyph;
    Rgba ink;
};

// Serves as a marker: toggle_strip compares against its address and draws a frame instead of
// calling it.
void g_none(Canvas &, float, float, Rgba) {}
void g_up(Canvas &c, float x, float y, Rgba ink) {
    c.fill(polygon({{x, y - 8},
                    {x + 8, y + 1},
                    {x + 3, y + 1},
                    {x + 3, y + 8},
                    {x - 3, y + 8},
                    {x - 3, y + 1},
                    {x - 8, y + 1}}),
           ink);
}
// The points of g_up with each offset negated, which is a half turn.
void g_down(Canvas &c, float x, float y, Rgba ink) {
    c.fill(polygon({{x, y + 8},
                    {x - 8, y - 1},
                    {x - 3, y - 1},
                    {x - 3, y - 8},
                    {x + 3, y - 8},
                    {x + 3, y - 1},
                    {x + 8, y - 1}}),
           ink);
}
void g_mid(Canvas &c, float x, float y, Rgba ink) {
    c.fill(round_rect(x - 8, y - 2, 16, 4, 2), ink);
}
void g_check(Canvas &c, float x, float y, Rgba ink) {
    c.fill(segment(x - 7, y, x - 2, y + 6, 3.2f), ink);
    c.fill(segment(x - 2, y + 6, x + 8, y - 7, 3.2f), ink);
}
void g_cross(Canvas &c, float x, float y, Rgba ink) {
    c.fill(segment(x - 6, y - 6, x + 6, y + 6, 3.2f), ink);
    c.fill(segment(x + 6, y - 6, x - 6, y + 6, 3.2f), ink);
}
void g_lock(Canvas &c, float x, float y, Rgba ink) {
    c.fill(outline(round_rect(x - 5, y - 10, 10, 14, 5), 2.2f), ink);
    c.fill(subtract(round_rect(x - 8, y - 2, 16, 11, 2), circle(x, y + 3, 1.8f)), ink);
}
void g_unlock(Canvas &c, float x, float y, Rgba ink) {
    c.fill(
        intersect(outline(round_rect(x - 1, y - 11, 10, 14, 5), 2.2f), round_rect(x - 2, y - 12, 12, 8, 0)),
        ink);
    // Lengthens the right leg of the clipped shackle down to the body, while the left one ends
    // above it and leaves the lock open. The band is 2.2 wide inside an edge at x + 9, so its
    // middle is x + 7.9.
    c.fill(segment(x + 7.9f, y - 5, x + 7.9f, y - 3, 2.2f), ink);
    c.fill(subtract(round_rect(x - 8, y - 2, 16, 11, 2), circle(x, y + 3, 1.8f)), ink);
}
void g_power(Canvas &c, float x, float y, Rgba ink) {
    // The wedge runs up from the ring's centre and cuts a gap at the top, about 7.6 pixels wide at
    // a height of 7. The 2.6-pixel stroke then stands in that gap.
    c.fill(subtract(ring(x, y + 1, 7, 2.6f), polygon({{x, y + 1}, {x - 6, y - 10}, {x + 6, y - 10}})), ink);
    c.fill(segment(x, y - 8, x, y, 2.6f), ink);
}
// Shared by the two gear icons. It sits 3 pixels left of centre to leave the right side for the
// arrow.
void g_wheel(Canvas &c, float x, float y, Rgba ink) {
    c.fill(segment(x - 3, y - 10, x - 3, y - 2, 2.4f), ink);
    c.fill(subtract(circle(x - 3, y + 4, 6.5f), circle(x - 3, y + 4, 2)), ink);
}
void g_gear_down(Canvas &c, float x, float y, Rgba ink) {
    g_wheel(c, x, y, ink);
    c.fill(polygon({{x + 7, y + 8}, {x + 3, y + 2}, {x + 11, y + 2}}), GREEN);
    c.fill(segment(x + 7, y - 6, x + 7, y + 3, 2.2f), GREEN);
}
void g_gear_up(Canvas &c, float x, float y, Rgba ink) {
    g_wheel(c, x, y, ink);
    c.fill(polygon({{x + 7, y - 8}, {x + 3, y - 2}, {x + 11, y - 2}}), AMBER);
    c.fill(segment(x + 7, y - 3, x + 7, y + 6, 2.2f), AMBER);
}
void g_flaps(Canvas &c, float x, float y, Rgba ink) {
    c.fill(polygon({{x - 11, y - 1}, {x - 6, y - 5}, {x + 3, y - 4}, {x + 3, y + 1}, {x - 8, y + 2}}), ink);
    c.fill(polygon({{x + 4, y - 3}, {x + 5, y + 1}, {x + 11, y + 7}, {x + 12, y + 5}}), AMBER);
}
void g_light(Canvas &c, float x, float y, Rgba ink) {
    c.fill(circle(x, y - 3, 5.5f), AMBER);
    c.fill(round_rect(x - 3, y + 3, 6, 5, 1), ink);
    for (int i = 0; i < 5; i++) {
        // Five rays, 45 degrees apart, run from pi to 2 pi. With y growing downwards the sine is
        // not positive there, so they fan out over the top of the bulb.
        float a = 3.14159265f * (1.0f + i / 4.0f);
        c.fill(segment(x + 8 * std::cos(a), y - 3 + 8 * std::sin(a), x + 10.5f * std::cos(a),
                       y - 3 + 10.5f * std::sin(a), 1.6f),
               AMBER);
    }
}
void g_speaker(Canvas &c, float x, float y, Rgba ink) {
    c.fill(
        polygon(
            {{x - 9, y - 3}, {x - 5, y - 3}, {x + 1, y - 8}, {x + 1, y + 8}, {x - 5, y + 3}, {x - 9, y + 3}}),
        ink);
    // The wedge opens to the right from the cone's edge and trims the rings of radius 5 and 9 to
    // arcs. Its far side at x + 14 lies beyond the outer ring.
    Sdf right = polygon({{x + 1, y}, {x + 14, y - 12}, {x + 14, y + 12}});
    c.fill(intersect(ring(x + 1, y, 5, 1.8f), right), ink);
    c.fill(intersect(ring(x + 1, y, 9, 1.8f), right), ink);
}
void g_watch(Canvas &c, float x, float y, Rgba ink) {
    c.fill(ring(x, y + 1.5f, 7.5f, 2.2f), ink);
    c.fill(round_rect(x - 2.5f, y - 10, 5, 3, 1), ink);
    c.fill(segment(x, y + 1.5f, x + 3.5f, y - 2.5f, 2), AMBER);
}
void g_camera(Canvas &c, float x, float y, Rgba ink) {
    c.fill(subtract(round_rect(x - 10, y - 5, 20, 13, 2.5f), circle(x, y + 1.5f, 4.2f)), ink);
    c.fill(circle(x, y + 1.5f, 2.2f), ink);
    c.fill(round_rect(x - 4, y - 8, 8, 4, 1), ink);
}
void g_home(Canvas &c, float x, float y, Rgba ink) {
    c.fill(polygon({{x, y - 9},
                    {x + 10, y},
                    {x + 7, y},
                    {x + 7, y + 8},
                    {x + 2, y + 8},
                    {x + 2, y + 3},
                    {x - 2, y + 3},
                    {x - 2, y + 8},
                    {x - 7, y + 8},
                    {x - 7, y},
                    {x - 10, y}}),
           ink);
}
void g_pin(Canvas &c, float x, float y, Rgba ink) {
    // The triangle's upper corners, 5.6 from the middle, lie just inside the circle, whose half
    // width at that height is about 5.77, so the outline has no step.
    c.fill(subtract(unite(circle(x, y - 3, 6.5f), polygon({{x - 5.6f, y}, {x + 5.6f, y}, {x, y + 10}})),
                    circle(x, y - 3, 2.5f)),
           ink);
}
void g_battery(Canvas &c, float x, float y, Rgba ink) {
    c.fill(outline(round_rect(x - 10, y - 5, 18, 11, 2), 1.8f), ink);
    c.fill(round_rect(x + 8, y - 2, 2.5f, 5, 1), ink);
    c.fill(round_rect(x - 7.5f, y - 2.5f, 8, 6, 1), GREEN);
}
void g_sun(Canvas &c, float x, float y, Rgba ink) {
    c.fill(circle(x, y, 4.5f), ink);
    for (int i = 0; i < 8; i++) {
        float a = i * 3.14159265f / 4;
        c.fill(segment(x + 7 * std::cos(a), y + 7 * std::sin(a), x + 9.5f * std::cos(a),
                       y + 9.5f * std::sin(a), 2),
               ink);
    }
}
void g_fan(Canvas &c, float x, float y, Rgba ink) {
    for (int i = 0; i < 3; i++) {
        // Blades are 120 degrees apart, and the quarter turn taken off points the first one
        // straight up.
        float a = i * 2 * 3.14159265f / 3 - 3.14159265f / 2;
        c.fill(segment(x + 3 * std::cos(a), y + 3 * std::sin(a), x + 8.5f * std::cos(a),
                       y + 8.5f * std::sin(a), 5),
               ink);
    }
    c.fill(circle(x, y, 3), AMBER);
}

void toggle_strip(Canvas &c, const std::vector<Toggle> &icons) {
    for (size_t i = 0; i < icons.size(); i++) {
        float x = 32.0f * i;
        const Toggle &t = icons[i];
        // Tested before the plate is drawn, because an empty slot stays transparent inside its
        // frame.
        if (!t.text && t.glyph == g_none) {
            // "No icon": an empty frame, visible in the icon chooser only.
            c.fill(outline(round_rect(x + 1, 1, 30, 29, 7), 1.5f), hex(0x4A5A6E));
            continue;
        }
        plate(c, x + 1, 1, 30, 29, 7, false);
        if (t.text) {
            int n = 0;
            // Counts bytes, which equals characters for the ASCII labels in these tables. SAFE
            // gets the condensed face at 9, OFF the bold one at 10 and ON the bold one at 13.
            for (const char *p = t.text; *p; p++) n++;
            c.text(t.text, n > 3 ? COND_BOLD : BOLD, n > 3 ? 9 : (n > 2 ? 10 : 13), x + 16, 15.5f, t.ink);
        } else {
            t.glyph(c, x + 16, 15.5f, t.ink);
        }
    }
}

Canvas strip_canvas(size_t n) {
    return Canvas((int)(32 * n), 31);
}

// The toggle tables copy palette colours when the program starts. Objects in one source file are
// initialised from top to bottom, so the palette has to stay above them. Table order is cell order
// in the picture, and the number of entries sets its width: 16 make 512 pixels.
const std::vector<Toggle> toggle0 = {
    {nullptr, g_none, INK},     {"ON", nullptr, GREEN},    {"OFF", nullptr, RED},   {"0", nullptr, INK},
    {"1", nullptr, INK},        {"2", nullptr, INK},       {nullptr, g_up, INK},    {nullptr, g_mid, INK},
    {nullptr, g_down, INK},     {nullptr, g_check, GREEN}, {nullptr, g_cross, RED}, {nullptr, g_lock, AMBER},
    {nullptr, g_unlock, GREEN}, {nullptr, g_power, INK},   {"HI", nullptr, AMBER},  {"LO", nullptr, INK},
};
const std::vector<Toggle> toggle1 = {
    {nullptr, g_gear_down, INK}, {nullptr, g_gear_up, INK}, {nullptr, g_flaps, INK}, {nullptr, g_light, INK},
    {"DR", nullptr, INK},        {"EXP", nullptr, INK},     {"HLD", nullptr, RED},   {"IDL", nullptr, AMBER},
    {"CUT", nullptr, RED},       {"GYR", nullptr, INK},     {"FM0", nullptr, INK},   {"FM1", nullptr, INK},
    {"FM2", nullptr, INK},       {"MIX", nullptr, INK},     {"TRN", nullptr, INK},   {"SAFE", nullptr, GREEN},
};
const std::vector<Toggle> toggle2 = {
    {nullptr, g_speaker, INK}, {nullptr, g_watch, INK},   {nullptr, g_camera, INK}, {nullptr, g_home, INK},
    {nullptr, g_pin, INK},     {nullptr, g_battery, INK}, {nullptr, g_sun, AMBER},  {nullptr, g_fan, INK},
    {"RTH", nullptr, AMBER},   {"ALT", nullptr, INK},     {"POS", nullptr, INK},    {"ACRO", nullptr, RED},
};
const std::vector<Toggle> toggle3 = {
    {"A", nullptr, ACCENT}, {"B", nullptr, ACCENT}, {"C", nullptr, ACCENT}, {"D", nullptr, ACCENT},
    {"E", nullptr, ACCENT}, {"F", nullptr, ACCENT}, {"G", nullptr, ACCENT}, {"H", nullptr, ACCENT},
};

// ---------------------------------------------------------------- model icons (96 x 96)
void card(Canvas &c) {
    c.fill(round_rect(1, 1, 94, 94, 14), hex(0x415672));
    c.fill(round_rect(2, 2, 92, 92, 13), vgradient(0, hex(0x2C3D54), 96, hex(0x172130)));
}

void plane(Canvas &c) {
    card(c);
    // At 1.05 the shape reaches 42 pixels up and to the sides, so the nose is at y = 6 and the
    // wing tips at x = 6 and 90, within the card.
    c.fill(polygon(moved(plane_shape, 48, 48, 1.05f)), INK);
    c.fill(ellipse(48, 24, 2.6f, 6), ACCENT);
    c.fill(segment(38, 5.5f, 58, 5.5f, 2.4f), AMBER);
}

void heli(Canvas &c) {
    card(c);
    c.fill(segment(58, 52, 84, 44, 5), INK);
    c.fill(polygon({{80, 44}, {88, 30}, {91, 31}, {87, 47}}), INK);
    c.fill(ellipse(42, 54, 21, 13), INK);
    c.fill(ellipse(31, 51, 9, 6.5f), ACCENT);
    c.fill(segment(44, 41, 44, 32, 3.5f), INK);
    c.fill(segment(10, 30, 80, 30, 3), AMBER);
    // At 70% opacity the tail drawn before it still shows through.
    c.fill(circle(88, 44, 5), Rgba{AMBER.r, AMBER.g, AMBER.b, 0.7f});
    c.fill(segment(24, 77, 64, 77, 3), INK);
    c.fill(segment(33, 66, 31, 77, 2.6f), INK);
    c.fill(segment(53, 66, 55, 77, 2.6f), INK);
}

void multi(Canvas &c) {
    card(c);
    c.fill(segment(26, 26, 70, 70, 6), INK);
    c.fill(segment(70, 26, 26, 70, 6), INK);
    const float px[4] = {26, 70, 26, 70}, py[4] = {26, 26, 70, 70};
    for (int i = 0; i < 4; i++) {
        // The discs are 25% opaque, so the arms drawn before them stay visible underneath.
        c.fill(circle(px[i], py[i], 15), Rgba{ACCENT.r, ACCENT.g, ACCENT.b, 0.25f});
        c.fill(ring(px[i], py[i], 15, 2), ACCENT);
        c.fill(circle(px[i], py[i], 4.5f), INK);
    }
    c.fill(round_rect(37, 37, 22, 22, 6), INK);
    c.fill(circle(48, 48, 3.5f), AMBER);
}

void noicon(Canvas &c) {
    card(c);
    for (int i = 0; i < 16; i++) {
        // Dashes start every pi / 8, about 11.8 pixels along a circle of radius 30. A dash spans
        // 0.22 radians, or 6.6 pixels, and its round ends add 3, so gaps of about 2.2 remain.
        float a0 = i * 3.14159265f / 8, a1 = a0 + 0.22f;
        c.fill(segment(48 + 30 * std::cos(a0), 48 + 30 * std::sin(a0), 48 + 30 * std::cos(a1),
                       48 + 30 * std::sin(a1), 3),
               INK_DIM);
    }
    c.text("?", BOLD, 40, 48, 48, INK_DIM);
}

// The symbol shown while the data directory is shared over USB (monochrome).
void usb_symbol(Canvas &c) {
    // Half the height of the 134-pixel canvas made in usb_logo. write_rle_source looks at alpha
    // alone, so the colour of INK has no effect on the logo.
    float y = 67;
    c.fill(circle(44, y, 17), INK);
    c.fill(segment(44, y, 236, y, 10), INK);
    c.fill(polygon({{286, y}, {236, y - 22}, {236, y + 22}}), INK);
    c.fill(segment(82, y, 120, y - 38, 9), INK);
    c.fill(segment(120, y - 38, 170, y - 38, 9), INK);
    c.fill(circle(178, y - 38, 13), INK);
    c.fill(segment(112, y, 148, y + 38, 9), INK);
    c.fill(segment(148, y + 38, 196, y + 38, 9), INK);
    c.fill(round_rect(190, y + 25, 26, 26, 2), INK);
}

void button_menu(Canvas &c) {
    button(c);
}

// A new canvas is fully transparent, so whatever draw leaves untouched stays transparent in an
// Alpha1555 file.
Canvas make(int w, int h, void (*draw)(Canvas &)) {
    Canvas c(w, h);
    draw(c);
    return c;
}
}  // namespace

std::vector<Picture> pictures() {
    std::vector<Picture> p;
    // Paths are relative to the data directory, which main puts in front. They may name the media
    // and modelico folders because main makes those first.
    auto add = [&](const char *path, int w, int h, Bmp form, void (*draw)(Canvas &)) {
        p.push_back({path, form, make(w, h, draw)});
    };
    // The one opaque picture: its first coat fills the canvas, so it needs no alpha bit. Dithering
    // hides the steps that 5 and 6 bits per channel would show in a long gradient.
    add("media/backgrnd.bmp", 480, 272, Bmp::Opaque565Dithered, background);
    add("media/splash.bmp", 400, 200, Bmp::Alpha1555, splash);
    add("media/btn_menu.bmp", 440, 48, Bmp::Alpha1555, button_menu);
    const int btn[][2] = {{96, 24}, {48, 24}, {96, 16}, {64, 16}, {48, 16}, {32, 16}};
    const char *btn_names[] = {"media/btn96_24.bmp", "media/btn48_24.bmp", "media/btn96_16.bmp",
                               "media/btn64_16.bmp", "media/btn48_16.bmp", "media/btn32_16.bmp"};
    // The table gives the size of one button; the height is doubled for the two looks.
    for (int i = 0; i < 6; i++) add(btn_names[i], btn[i][0], btn[i][1] * 2, Bmp::Alpha1555, button);
    add("media/spin192.bmp", 192, 16, Bmp::Alpha1555, spin_plain);
    add("media/spin96.bmp", 96, 16, Bmp::Alpha1555, spin_plain);
    add("media/spin64.bmp", 64, 16, Bmp::Alpha1555, spin_plain);
    add("media/spin32.bmp", 32, 16, Bmp::Alpha1555, spin_plain);
    add("media/spinp96.bmp", 96, 16, Bmp::Alpha1555, spin_press);
    add("media/spinp64.bmp", 64, 16, Bmp::Alpha1555, spin_press);
    add("media/spinp32.bmp", 32, 16, Bmp::Alpha1555, spin_press);
    add("media/arrows16.bmp", 64, 32, Bmp::Alpha1555, arrows);
    const struct {
        const char *path;
        Glyph g;
    } icons[] = {
        {"media/exit.bmp", g_back},      {"media/options.bmp", g_gear},  {"media/prevpage.bmp", g_prev},
        {"media/nextpage.bmp", g_next},  {"media/chansico.bmp", g_bars}, {"media/modelico.bmp", g_model},
        {"media/orderico.bmp", g_order}, {"media/lay_add.bmp", g_add},   {"media/lay_cfg.bmp", g_layout}};
    for (auto &i : icons) {
        // header_icon needs a Glyph as well as a canvas, which add cannot pass on, so the canvas
        // is made here.
        Canvas c(32, 62);
        header_icon(c, i.g);
        p.push_back({i.path, Bmp::Alpha1555, c});
    }
    add("media/bat.bmp", 48, 22, Bmp::Alpha1555, battery);
    add("media/txpower.bmp", 48 * 8, 24, Bmp::Alpha1555, txpower);
    const std::vector<Toggle> *strips[] = {&toggle0, &toggle1, &toggle2, &toggle3};
    const char *strip_names[] = {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp",
                                 "media/toggle3.bmp"};
    for (int i = 0; i < 4; i++) {
        Canvas c = strip_canvas(strips[i]->size());
        toggle_strip(c, *strips[i]);
        p.push_back({strip_names[i], Bmp::Alpha1555, c});
    }
    add("modelico/heli.bmp", 96, 96, Bmp::Alpha1555, heli);
    add("modelico/plane.bmp", 96, 96, Bmp::Alpha1555, plane);
    add("modelico/multi.bmp", 96, 96, Bmp::Alpha1555, multi);
    add("media/noicon.bmp", 96, 96, Bmp::Alpha1555, noicon);
    return p;
}

Canvas usb_logo() {
    Canvas c(300, 134);
    usb_symbol(c);
    return c;
}

}  // namespace gen
