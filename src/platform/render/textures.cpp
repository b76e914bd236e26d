/*
 * Supplies RGBA textures to the asset cache, painted texel by texel in code or decoded from a PNG.
 * A request by name enters through the registered loader, which tries the built-in patterns first
 * and then the content folder. A pattern is a function from texel to colour that `generate` runs
 * over a square: per-texel hashes give speckle, and summed smooth noise gives broad shapes. The
 * noise depends only on coordinates, period and seed, so a pattern comes out the same on every
 * call.
 */
#include "platform/render/textures.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/scene/assets.hpp"

namespace rl::textures {
namespace {

// Value noise on a wrapping grid, so the patterns tile without seams.
float hashNoise(int x, int y, int period, std::uint32_t seed) {
    // The second modulo brings negatives into range: with period 128, -1 becomes 127. The period
    // must be above zero.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Unsigned arithmetic, so overflow in the mixing wraps by definition; signed overflow would be
    // undefined.
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

float smoothNoise(float x, float y, int period, std::uint32_t seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // Eases the fraction so its slope is zero at both ends of a cell; a plain linear blend would
    // show creases along the grid lines.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hashNoise(ix, iy, period, seed), b = hashNoise(ix + 1, iy, period, seed);
    float c = hashNoise(ix, iy + 1, period, seed), d = hashNoise(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Three octaves of tiling noise in 0..1 at texel (x, y) of a `size` texture.
float fractal(int x, int y, int size, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0, cells = 8; o < 3; ++o, cells *= 2) {
        // Texels to grid cells: at size 128 with 8 cells, texel 16 starts cell 1, and texel 128
        // would be cell 8, which wraps to 0 and so meets the first column.
        float s = static_cast<float>(cells) / static_cast<float>(size);
        sum += amp * smoothNoise(static_cast<float>(x) * s, static_cast<float>(y) * s, cells,
                                 seed + static_cast<std::uint32_t>(o));
        norm += amp;
        amp *= 0.5f;
    }
    // The weights 0.5, 0.25 and 0.125 add up to 0.875; dividing by that restores the full 0..1
    // range.
    return sum / norm;
}

std::unique_ptr<Texture> generate(int size, const std::function<Color(int, int)>& pixel) {
    auto t = std::make_unique<Texture>();
    t->width = t->height = size;
    t->rgba.resize(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Color c = pixel(x, y);
            unsigned char* p = &t->rgba[static_cast<size_t>((y * size + x) * 4)];
            // Clamping first keeps the cast within a byte; adding 0.5 rounds to nearest, so 0.5 is
            // stored as 128 and 1 as 255.
            p[0] = static_cast<unsigned char>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<unsigned char>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<unsigned char>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = static_cast<unsigned char>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return t;
}

// Linear blend, `a` at 0 and `b` at 1; `t` is not clamped here, `generate` clamps the final
// colour.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::unique_ptr<Asset> loadTexture(const std::string& name, std::string& error) {
    // Built-in names win, so a PNG with the same name is not read.
    if (auto t = builtin(name)) return t;
    std::string path = assets::contentDir() + "/textures/" + name + ".png";
    if (!std::filesystem::exists(path)) {
        error = "no built-in texture or content/textures/" + name + ".png";
        return nullptr;
    }
    return loadPng(path, error);
}

// The variable exists for its initialiser, which registers the loader during static
// initialisation.
const bool registered = assets::registerLoader(Texture::kKind, loadTexture);

} // namespace

std::unique_ptr<Texture> solid(Color c, int size) {
    return generate(size, [c](int, int) { return c; });
}

std::unique_ptr<Texture> builtin(std::string_view name) {
    const int n = 128;
    if (name == "white") return solid({1, 1, 1, 1});
    if (name == "checker")
        return generate(64, [](int x, int y) {
            // Squares of 8 texels, 8 to a side; the even number keeps the alternation intact where
            // the texture repeats.
            bool dark = ((x / 8) + (y / 8)) % 2 == 1;
            return dark ? Color{0.35f, 0.35f, 0.38f, 1} : Color{0.9f, 0.9f, 0.9f, 1};
        });
    if (name == "asphalt")
        return generate(n, [](int x, int y) {
            // Grey stays within 0.18 to 0.38: the speckle is centred on zero and shifts it by at
            // most 0.04.
            float v = 0.22f + 0.12f * fractal(x, y, n, 11) + 0.08f * (hashNoise(x, y, n, 5) - 0.5f);
            return Color{v, v, v * 1.05f, 1};
        });
    if (name == "grass")
        return generate(n, [](int x, int y) {
            // Patches from `f`, single-blade speckle from `g`; their weights add up to 1, so the
            // blend stays between the two greens.
            float f = fractal(x, y, n, 21), g = hashNoise(x, y, n, 7);
            return mix(Color{0.18f, 0.42f, 0.12f, 1}, Color{0.35f, 0.62f, 0.2f, 1}, 0.6f * f + 0.4f * g);
        });
    if (name == "sand")
        return generate(n, [](int x, int y) {
            float f = fractal(x, y, n, 31), g = hashNoise(x, y, n, 3);
            return mix(Color{0.76f, 0.65f, 0.42f, 1}, Color{0.93f, 0.84f, 0.6f, 1}, 0.7f * f + 0.3f * g);
        });
    if (name == "dirt")
        return generate(n, [](int x, int y) {
            float f = fractal(x, y, n, 41), g = hashNoise(x, y, n, 9);
            return mix(Color{0.3f, 0.2f, 0.12f, 1}, Color{0.52f, 0.38f, 0.24f, 1}, 0.65f * f + 0.35f * g);
        });
    if (name == "sky")
        return generate(n, [](int, int y) {
            // Row 0 is the pale horizon and row 127 the full blue; dividing by n - 1 lets the last
            // row reach exactly 1.
            float t = static_cast<float>(y) / static_cast<float>(n - 1);
            return mix(Color{0.85f, 0.9f, 0.97f, 1}, Color{0.25f, 0.5f, 0.9f, 1}, t);
        });
    if (name == "clouds")
        // Billows for the sky's cloud layer: coarse noise for their shapes, fine noise for their edges.
        return generate(n, [](int x, int y) {
            // Doubled coordinates run past the texture's edge, which is fine because the noise
            // wraps; the fine layer simply repeats twice across.
            float v = 0.65f * fractal(x, y, n, 71) + 0.35f * fractal(x * 2, y * 2, n, 73);
            return Color{v, v, v, 1};
        });
    // Facades for the level dresser's buildings: a box's side shows four by four windows (the
    // box's u runs up its walls, so the pattern is the same either way up).
    if (name == "facade_brick" || name == "facade_plaster" || name == "facade_glass")
        return generate(n, [name](int x, int y) {
            // Cells are 32 texels: the window covers columns 7 to 25 and rows 9 to 26, the sill
            // rows 5 to 8 just below it and one texel wider on either side. Capturing `name` as a
            // view is enough, since `generate` finishes calling this before it returns.
            const int cell = n / 4, wx = x % cell, wy = y % cell;
            const bool window =
                wx > cell / 5 && wx < cell - cell / 5 && wy > cell / 4 && wy < cell - cell / 6;
            const bool sill = wy >= cell / 6 && wy <= cell / 4 && wx > cell / 6 && wx < cell - cell / 6;
            const float f = fractal(x, y, n, 81), g = hashNoise(x, y, n, 83);
            if (name == "facade_glass") {
                // Two texels on the low edges suffice, as the neighbouring cell's frame closes the
                // other sides.
                const bool frame = wx < 2 || wy < 2;
                if (frame) return Color{0.55f, 0.58f, 0.62f, 1};
                return mix(Color{0.18f, 0.3f, 0.42f, 1}, Color{0.45f, 0.6f, 0.72f, 1},
                           0.5f * f + 0.5f * (wy / float(cell)));
            }
            if (window) {
                // Hashes the window's own index, not the texel, so a whole window is lit or dark
                // together.
                const bool lit = hashNoise(x / cell, y / cell, 4, 85) > 0.7f;
                return lit ? Color{0.85f, 0.75f, 0.45f, 1}
                           : mix(Color{0.12f, 0.16f, 0.22f, 1}, Color{0.3f, 0.38f, 0.48f, 1}, f);
            }
            if (sill) return Color{0.82f, 0.8f, 0.75f, 1};
            if (name == "facade_brick") {
                // Courses are 6 rows high with the first row mortar, and bricks repeat every 10
                // texels. Odd courses shift by 5, half a brick: row 1 has joints at x = 0, 10, 20,
                // row 7 at x = 5, 15, 25.
                const bool mortar = (y % 6 == 0) || ((x + ((y / 6) % 2) * 5) % 10 == 0);
                return mortar ? Color{0.7f, 0.66f, 0.6f, 1}
                              : mix(Color{0.5f, 0.22f, 0.15f, 1}, Color{0.68f, 0.34f, 0.22f, 1},
                                    0.6f * f + 0.4f * g);
            }
            return mix(Color{0.78f, 0.74f, 0.66f, 1}, Color{0.9f, 0.87f, 0.8f, 1}, 0.7f * f + 0.3f * g);
        });
    if (name == "wood")
        return generate(n, [](int x, int y) {
            // Stripes about 18 texels apart (2 pi / 0.35), bent by up to 6 texels of noise so the
            // grain wavers; the sine is then moved from -1..1 to 0..1.
            float grain = std::sin((static_cast<float>(x) + 6 * fractal(x, y, n, 51)) * 0.35f) * 0.5f + 0.5f;
            return mix(Color{0.45f, 0.28f, 0.14f, 1}, Color{0.66f, 0.45f, 0.25f, 1}, grain);
        });
    if (name == "metal")
        return generate(n, [](int x, int y) {
            // Dividing x by 16 gives each run of 16 texels in a row one value, which draws short
            // horizontal streaks.
            float streak = hashNoise(x / 16, y, n, 61) * 0.5f + fractal(x, y, n, 62) * 0.5f;
            float v = 0.55f + 0.2f * streak;
            return Color{v, v, v * 1.03f, 1};
        });
    // Null tells `loadTexture` to look for a PNG instead.
    return nullptr;
}

std::unique_ptr<Texture> loadPng(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Images are stored top row first; the renderer samples with v up, so flip on load.
    stbi_set_flip_vertically_on_load(1);
    // Asking for 4 channels makes the decoder return RGBA whatever the file holds, which the copy
    // size below relies on; `channels` receives the file's own count and is not used.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "not an image");
        return nullptr;
    }
    auto t = std::make_unique<Texture>();
    t->width = w;
    t->height = h;
    // The pixels are copied into the texture before the decoder's buffer is freed; widening before
    // multiplying keeps the size out of int arithmetic.
    t->rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return t;
}

} // namespace rl::textures
