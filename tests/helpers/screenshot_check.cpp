// Checks a screenshot: the image has the expected size, is not blank, and given regions show what
// they should. Exit 0 when every check holds; each failure is printed.
//
//   screenshot_check shot.png --size 1280 720
//       --region banner 40 30 300 50 '#1a33f2' 40 0.8
//       --region box 560 300 150 120 red 0 0.7
//
// A region is x y w h in pixels from the top-left; its colour is "#rrggbb" with a tolerance per
// channel, or red / green / blue for "that channel leads both others by 60 or more" (the tolerance
// is then unused); the last number is the fraction of the region's pixels that must match. A colour
// written "!red" turns that around: at most that fraction may match (something must not show).
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    const unsigned char* at(int x, int y) const { return &px[static_cast<size_t>((y * w + x) * 4)]; }
};

bool matches(const unsigned char* p, const std::string& colour, int tol) {
    int r = p[0], g = p[1], b = p[2];
    if (colour == "red") return r - g >= 60 && r - b >= 60;
    if (colour == "green") return g - r >= 60 && g - b >= 60;
    if (colour == "blue") return b - r >= 60 && b - g >= 60;
    if (colour.size() == 7 && colour[0] == '#') {
        long v = std::strtol(colour.c_str() + 1, nullptr, 16);
        int er = static_cast<int>((v >> 16) & 255), eg = static_cast<int>((v >> 8) & 255),
            eb = static_cast<int>(v & 255);
        return std::abs(r - er) <= tol && std::abs(g - eg) <= tol && std::abs(b - eb) <= tol;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(
            "usage: screenshot_check FILE [--size W H] [--region NAME X Y W H COLOUR TOL FRACTION]...\n",
            stderr);
        return 2;
    }
    Image img;
    int channels = 0;
    unsigned char* data = stbi_load(argv[1], &img.w, &img.h, &channels, 4);
    if (!data) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    img.px.assign(data, data + static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 4);
    stbi_image_free(data);

    int failures = 0;
    // Not blank: a rendered frame has many colours.
    std::set<unsigned> colours;
    for (int y = 0; y < img.h; y += 4)
        for (int x = 0; x < img.w; x += 4) {
            const unsigned char* p = img.at(x, y);
            colours.insert(static_cast<unsigned>(p[0] >> 3) << 10 | static_cast<unsigned>(p[1] >> 3) << 5 |
                           (p[2] >> 3));
        }
    if (colours.size() < 64) {
        std::fprintf(stderr, "blank: only %zu distinct colours\n", colours.size());
        ++failures;
    }
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--size" && i + 2 < argc) {
            int w = std::atoi(argv[i + 1]), h = std::atoi(argv[i + 2]);
            i += 2;
            if (w != img.w || h != img.h) {
                std::fprintf(stderr, "size: %dx%d, expected %dx%d\n", img.w, img.h, w, h);
                ++failures;
            }
        } else if (a == "--region" && i + 8 < argc) {
            std::string name = argv[i + 1];
            int x0 = std::atoi(argv[i + 2]), y0 = std::atoi(argv[i + 3]);
            int w = std::atoi(argv[i + 4]), h = std::atoi(argv[i + 5]);
            std::string colour = argv[i + 6];
            const bool absent = !colour.empty() && colour[0] == '!';
            if (absent) colour = colour.substr(1);
            int tol = std::atoi(argv[i + 7]);
            double need = std::atof(argv[i + 8]);
            i += 8;
            long hit = 0, total = 0;
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) {
                    if (x < 0 || y < 0 || x >= img.w || y >= img.h) continue;
                    ++total;
                    hit += matches(img.at(x, y), colour, tol) ? 1 : 0;
                }
            double got = total ? static_cast<double>(hit) / static_cast<double>(total) : 0.0;
            std::fprintf(stderr, "region %s: %.1f%% %s (%s %.1f%%)\n", name.c_str(), got * 100,
                         colour.c_str(), absent ? "at most" : "at least", need * 100);
            if (absent ? got > need : got < need) ++failures;
        } else {
            std::fprintf(stderr, "bad argument %s\n", a.c_str());
            return 2;
        }
    }
    return failures == 0 ? 0 : 1;
}
