#include "platform/ui/imgui_ui.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/gl_api.hpp"
#include "platform/render/gl_shaders.hpp"
#include "platform/render/render_components.hpp"
#include "platform/ui/button_shortcut.hpp"
#include "platform/ui/screen_notice.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::ui {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// Baked sizes in pixels; text is drawn from the nearest size at or above what it needs, so it stays
// sharp from small labels up to big titles.
constexpr float kFontSizes[] = {18, 30, 44, 64};

// Triangles sent between flushes of the UI's draw lists.
constexpr int kFlushTriangles = 2000;

// Shapes of one colour are drawn under this texture id, by a program that samples no texture:
// software rasterising pays most per pixel for a texture fetch, and the shapes would only fetch
// the atlas's white texel.
const ImTextureID kSolid = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(-1));

const char* const kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* const kUiTexturedFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

const char* const kUiSolidFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

ImU32 toU32(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}

Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The look of a button that cannot act, and of what it holds: most of the colour gone towards a
// darker grey of the same brightness, and half see-through.
Color disabledLook(const Color& c) {
    const float grey = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * 0.75f;
    auto mix = [grey](float v) { return v + (grey - v) * 0.8f; };
    return {mix(c.r), mix(c.g), mix(c.b), c.a * 0.5f};
}

// Keeps the part of a polygon on the side of u (axis 0) or v (axis 1) below `limit`.
std::vector<Vec2> clipBelow(const std::vector<Vec2>& poly, int axis, float limit) {
    std::vector<Vec2> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % n];
        bool ina = a[axis] <= limit, inb = b[axis] <= limit;
        if (ina) out.push_back(a);
        if (ina != inb) {
            float t = (limit - a[axis]) / (b[axis] - a[axis]);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// Segments of a whole circle of `radius` pixels that keep the outline within a quarter of a
// pixel of the true curve (a multiple of four, so shapes stay symmetric): a small icon needs a
// dozen, a big dial a few dozen, and every segment is triangles the rasteriser sets up.
int arcSegments(float radius) {
    constexpr float kMaxError = 0.25f;
    if (radius <= kMaxError) return 8;
    const float n = 3.14159265f / std::acos(1.0f - kMaxError / radius);
    return std::clamp(static_cast<int>(std::ceil(n / 4.0f)) * 4, 8, 64);
}

int cornerSteps(float radius) {
    return std::max(1, arcSegments(radius) / 4);
}

std::vector<Vec2> ellipse(int n) {
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        p.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    return p;
}

// `steps` segments per rounded corner.
std::vector<Vec2> roundedRect(float rx, float ry, int steps) {
    std::vector<Vec2> p;
    const Vec2 centres[4] = {{1 - rx, ry}, {1 - rx, 1 - ry}, {rx, 1 - ry}, {rx, ry}};
    const float start[4] = {-90, 0, 90, 180};
    const float step = 90.0f / static_cast<float>(steps);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= steps; ++i) {
            float a = (start[c] + step * static_cast<float>(i)) * math::Deg2Rad;
            p.emplace_back(centres[c].x + rx * std::cos(a), centres[c].y + ry * std::sin(a));
        }
    return p;
}

// A pie from the top, clockwise, over `amount` of a turn, reaching the edge of the unit box (or of
// the inscribed ellipse).
std::vector<Vec2> pie(float amount, bool round, int segments) {
    std::vector<Vec2> p{{0.5f, 0.5f}};
    const int steps = std::max(2, static_cast<int>(std::ceil(static_cast<float>(segments) * amount)));
    for (int i = 0; i <= steps; ++i) {
        float a =
            (90.0f - 360.0f * amount * static_cast<float>(i) / static_cast<float>(steps)) * math::Deg2Rad;
        Vec2 d(std::cos(a), std::sin(a));
        float t = round ? 0.5f : 0.5f / std::max(std::abs(d.x), std::abs(d.y));
        p.push_back(Vec2(0.5f) + d * t);
    }
    return p;
}

struct FontFace {
    float size;
    ImFont* regular;
    ImFont* bold;
};

// A built font atlas (the glyphs rasterised, not yet uploaded) and its faces by size.
struct Fonts {
    ImFontAtlas* atlas = nullptr;
    std::vector<FontFace> faces;
    bool builtIn = false; // the DejaVu files were missing: ImGui's own font
};

Fonts makeFonts() {
    Fonts out;
    out.atlas = IM_NEW(ImFontAtlas)();
    const std::string regular = std::string(kFontDir) + "DejaVuSans.ttf";
    const std::string bold = std::string(kFontDir) + "DejaVuSans-Bold.ttf";
    std::error_code ec;
    if (std::filesystem::exists(regular, ec) && std::filesystem::exists(bold, ec)) {
        for (float size : kFontSizes) {
            ImFontConfig cfg;
            // No horizontal oversampling: the sizes are baked close to their use, and it keeps the
            // atlas small.
            cfg.OversampleH = 1;
            cfg.OversampleV = 1;
            cfg.PixelSnapH = true;
            // Latin, plus the dashes, bullets, ellipsis, euro sign, arrows and stars game texts use.
            static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC,
                                             0x2190, 0x2193, 0x2605, 0x2606, 0};
            ImFont* r = out.atlas->AddFontFromFileTTF(regular.c_str(), size, &cfg, ranges);
            ImFont* b = out.atlas->AddFontFromFileTTF(bold.c_str(), size, &cfg, ranges);
            if (r && b) out.faces.push_back({size, r, b});
        }
    }
    if (out.faces.empty()) {
        out.builtIn = true;
        ImFont* f = out.atlas->AddFontDefault();
        out.faces.push_back({13, f, f});
    }
    out.atlas->Build();
    return out;
}

// The atlas started early (ImGuiUi::prepareFonts), taken by the first init().
std::future<Fonts>& preparedFonts() {
    static std::future<Fonts> f;
    return f;
}

} // namespace

struct ImGuiUi::Impl {
    ImGuiContext* ctx = nullptr;
    std::function<std::uint32_t(const Texture*)> textureName;
    using Face = FontFace;
    ImFontAtlas* atlas = nullptr; // the context's fonts, ours to delete after it
    std::vector<Face> faces;
    ImDrawList* dl = nullptr;
    float height = 0;
    // While the player rides with keys or a gamepad, controls that have a shortcut show it as a
    // small hint instead of a big touch button; the first touch or click brings the buttons back.
    bool keysInUse = false;
    std::vector<const Transform*> hinted; // this frame's hinted controls (their children are skipped)
    UiStats stats;
    render::Program textured, solid;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint fontTex = 0;
    int sinceFlush = 0;

    bool initGl(std::string& error) {
        if (!gl::UseProgram) {
            error = "the UI needs the renderer's OpenGL entry points loaded first";
            return false;
        }
        if (!render::link(textured, kUiVs, kUiTexturedFs, error) ||
            !render::link(solid, kUiVs, kUiSolidFs, error))
            return false;
        gl::GenVertexArrays(1, &vao);
        gl::GenBuffers(1, &vbo);
        gl::GenBuffers(1, &ibo);
        gl::BindVertexArray(vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
        gl::BindVertexArray(0);
        return true;
    }

    void releaseGl() {
        if (!gl::DeleteProgram) return;
        for (render::Program* p : {&textured, &solid})
            if (p->id) gl::DeleteProgram(p->id);
        if (vbo) gl::DeleteBuffers(1, &vbo);
        if (ibo) gl::DeleteBuffers(1, &ibo);
        if (vao) gl::DeleteVertexArrays(1, &vao);
        if (fontTex) gl::DeleteTextures(1, &fontTex);
    }

    // The font atlas as one channel of coverage, read as white with that alpha (what the textured
    // program expects of any texture): a quarter of the memory of ImGui's RGBA copy, which software
    // GL keeps in RAM. ImGui's own copies of the pixels and of the font files go once it is uploaded.
    void uploadFonts() {
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
        gl::GenTextures(1, &fontTex);
        gl::BindTexture(GL_TEXTURE_2D, fontTex);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTex)));
        log::info("ui: font atlas " + std::to_string(w) + "x" + std::to_string(h));
        atlas.ClearTexData();
        atlas.ClearInputData();
    }

    void setupState(const ImDrawData& dd, int fbW, int fbH) {
        gl::Enable(GL_BLEND);
        gl::BlendEquation(GL_FUNC_ADD);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl::Disable(GL_CULL_FACE);
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_STENCIL_TEST);
        gl::Enable(GL_SCISSOR_TEST);
        gl::Viewport(0, 0, fbW, fbH);
        const float l = dd.DisplayPos.x, r = l + dd.DisplaySize.x, t = dd.DisplayPos.y,
                    b = t + dd.DisplaySize.y;
        const float proj[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                                0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                                0,           1};
        for (render::Program* p : {&textured, &solid}) {
            gl::UseProgram(p->id);
            gl::UniformMatrix4fv(p->loc("uProj"), 1, GL_FALSE, proj);
        }
        gl::Uniform1i(textured.loc("uTex"), 0);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindVertexArray(vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    }

    // ImGui's draw lists drawn with the two programs above: one-colour shapes without a texture.
    void renderDrawData(const ImDrawData& dd) {
        const int fbW = static_cast<int>(dd.DisplaySize.x * dd.FramebufferScale.x);
        const int fbH = static_cast<int>(dd.DisplaySize.y * dd.FramebufferScale.y);
        if (fbW <= 0 || fbH <= 0 || dd.CmdListsCount == 0) return;
        setupState(dd, fbW, fbH);
        GLuint program = 0;
        const ImVec2 off = dd.DisplayPos, scale = dd.FramebufferScale;
        const GLenum idxType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        for (int i = 0; i < dd.CmdListsCount; ++i) {
            const ImDrawList* list = dd.CmdLists[i];
            // Fresh storage every time: the rasteriser may still read the last list's.
            gl::BufferData(GL_ARRAY_BUFFER,
                           static_cast<GLsizeiptr>(list->VtxBuffer.Size) *
                               static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                           list->VtxBuffer.Data, GL_STREAM_DRAW);
            gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                           static_cast<GLsizeiptr>(list->IdxBuffer.Size) *
                               static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                           list->IdxBuffer.Data, GL_STREAM_DRAW);
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                if (cmd.UserCallback != nullptr) {
                    if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                        setupState(dd, fbW, fbH);
                        program = 0;
                    } else {
                        cmd.UserCallback(list, &cmd);
                    }
                    continue;
                }
                const float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
                const float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
                if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
                gl::Scissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(fbH) - y1),
                            static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
                const bool isSolid = cmd.TextureId == kSolid;
                const GLuint want = isSolid ? solid.id : textured.id;
                if (want != program) gl::UseProgram(program = want);
                if (!isSolid)
                    gl::BindTexture(GL_TEXTURE_2D,
                                    static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.TextureId)));
                gl::DrawElementsBaseVertex(
                    GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), idxType,
                    reinterpret_cast<void*>(static_cast<std::intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                    static_cast<GLint>(cmd.VtxOffset));
                // Sent in parts, so the rasteriser threads fill the first widgets while the rest
                // are set up (they start on a part only when it is flushed).
                sinceFlush += static_cast<int>(cmd.ElemCount) / 3;
                if (sinceFlush >= kFlushTriangles) {
                    gl::Flush();
                    sinceFlush = 0;
                }
            }
        }
        gl::Disable(GL_SCISSOR_TEST); // the next frame's clear must reach the whole window
        gl::Disable(GL_BLEND);
        gl::BindVertexArray(0);
        gl::UseProgram(0);
    }

    // Pixels per unit of the node's box (its scale and any scaling of its transform).
    static float pixelScale(const UiNode& n) {
        const Affine2& m = n.toCanvas;
        return n.scale * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    }

    ImVec2 screen(const UiNode& n, Vec2 unit) const {
        Vec2 c = n.toCanvas.apply(Vec2(n.box.x, n.box.y) + unit * Vec2(n.box.z, n.box.w));
        return {c.x * n.scale, height - c.y * n.scale};
    }

    // A triangle fan from the first point, textured with unit coordinates as texture coordinates.
    void fan(const UiNode& n, const std::vector<Vec2>& pts, ImTextureID tex, ImU32 col, bool white) {
        if (pts.size() < 3) return;
        const ImVec2 whiteUv = ImGui::GetIO().Fonts->TexUvWhitePixel;
        dl->PushTextureID(tex);
        const int tris = static_cast<int>(pts.size()) - 2;
        dl->PrimReserve(tris * 3, static_cast<int>(pts.size()));
        const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
        for (const Vec2& p : pts)
            // The texture's first row is its bottom; ImGui samples with v down the screen.
            dl->PrimWriteVtx(screen(n, p), white ? whiteUv : ImVec2(p.x, p.y), col);
        for (int i = 0; i < tris; ++i) {
            dl->PrimWriteIdx(base);
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 2));
        }
        dl->PopTextureID();
    }

    void convex(const UiNode& n, const std::vector<Vec2>& pts, ImU32 col) {
        if (pts.size() < 3) return;
        std::vector<ImVec2> s;
        s.reserve(pts.size());
        // Screen y runs down: reverse so the outline winds clockwise on screen, as ImGui's
        // anti-aliased fill expects.
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
            ImVec2 p = screen(n, *it);
            // Repeated points (the arcs of a fully rounded bar meet) break the anti-aliased edge.
            if (!s.empty() && std::abs(s.back().x - p.x) < 0.01f && std::abs(s.back().y - p.y) < 0.01f)
                continue;
            s.push_back(p);
        }
        if (s.size() > 3 && std::abs(s.front().x - s.back().x) < 0.01f &&
            std::abs(s.front().y - s.back().y) < 0.01f)
            s.pop_back();
        if (s.size() < 3) return;
        dl->PushTextureID(kSolid);
        dl->AddConvexPolyFilled(s.data(), static_cast<int>(s.size()), col);
        dl->PopTextureID();
    }

    void shapeFill(const UiNode& n, std::vector<Vec2> pts, FillMethod fill, float amount, const Texture* tex,
                   ImU32 col, bool round) {
        amount = std::clamp(amount, 0.0f, 1.0f);
        if (fill == FillMethod::Horizontal) pts = clipBelow(pts, 0, amount);
        if (fill == FillMethod::Vertical) pts = clipBelow(pts, 1, amount);
        if (fill == FillMethod::Radial360) {
            if (amount <= 0) return;
            pts = pie(amount, round, arcSegments(0.5f * std::max(n.box.z, n.box.w) * pixelScale(n)));
            ImTextureID id = tex ? reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(textureName(tex)))
                                 : ImGui::GetIO().Fonts->TexID;
            fan(n, pts, tex ? id : kSolid, col, tex == nullptr);
            return;
        }
        if (tex != nullptr)
            fan(n, pts, reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(textureName(tex))), col,
                false);
        else
            convex(n, pts, col);
    }

    // `base` is the image's colour as drawn (its own, or its disabled look).
    void image(const UiNode& n, const Image& img, const Color& base, const Color& tint) {
        Color c = base * tint;
        if (c.a <= 0.001f) return;
        ImU32 col = toU32(c);
        const float w = std::max(n.box.z, 1e-3f), h = std::max(n.box.w, 1e-3f);
        const Texture* tex = img.texture.get();
        const float amount = img.fillMethod == FillMethod::None ? 1.0f : img.fillAmount;
        const float radiusPx = 0.5f * std::max(w, h) * pixelScale(n);
        const FillMethod fill = img.fillMethod;
        switch (img.shape) {
        case ImageShape::Rect:
            shapeFill(n, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, fill, amount, tex, col, false);
            break;
        case ImageShape::RoundedRect: {
            float r = std::min(w, h) * 0.22f;
            shapeFill(n, roundedRect(r / w, r / h, cornerSteps(r * pixelScale(n))), fill, amount, tex, col,
                      false);
            break;
        }
        case ImageShape::Circle:
            shapeFill(n, ellipse(arcSegments(radiusPx)), fill, amount, tex, col, true);
            break;
        case ImageShape::Triangle:
            shapeFill(n, {{0, 0}, {1, 0}, {0.5f, 1}}, fill, amount, tex, col, false);
            break;
        case ImageShape::Needle:
            shapeFill(n, {{0.3f, 0}, {0.7f, 0}, {0.56f, 1}, {0.44f, 1}}, fill, amount, tex, col, false);
            break;
        case ImageShape::Arrow:
            shapeFill(n, {{0, 0.35f}, {0.6f, 0.35f}, {0.6f, 0.65f}, {0, 0.65f}}, fill, amount, tex, col,
                      false);
            shapeFill(n, {{0.55f, 0}, {1, 0.5f}, {0.55f, 1}}, fill, amount, tex, col, false);
            break;
        case ImageShape::Outline: {
            // A band a few pixels wide just inside the box, with the corners of a rounded button.
            const float r = std::min(w, h) * 0.22f;
            const float px = pixelScale(n);
            const float thick = std::clamp(std::min(w, h) * 0.1f, 2.0f, 6.0f) * px;
            std::vector<ImVec2> line;
            for (const Vec2& p : roundedRect(r / w, r / h, cornerSteps(r * px))) {
                // Inset by half the band, so the whole band stays inside the box.
                const Vec2 q{p.x + (0.5f - p.x) * thick / (w * px), p.y + (0.5f - p.y) * thick / (h * px)};
                line.push_back(screen(n, q));
            }
            dl->PushTextureID(kSolid);
            dl->AddPolyline(line.data(), static_cast<int>(line.size()), col, ImDrawFlags_Closed, thick);
            dl->PopTextureID();
            break;
        }
        case ImageShape::Spinner:
            spinner(n, c);
            break;
        case ImageShape::Coin:
        case ImageShape::Lock:
        case ImageShape::Speaker:
        case ImageShape::Gear:
            icon(n, img.shape, c);
            break;
        case ImageShape::Ring: {
            // An outline of the inscribed ellipse; a radial fill draws an arc from the top.
            const int steps = arcSegments(radiusPx);
            int count = fill == FillMethod::Radial360
                            ? static_cast<int>(std::ceil(steps * std::clamp(amount, 0.0f, 1.0f)))
                            : steps;
            if (count <= 0) break;
            std::vector<ImVec2> line;
            for (int i = 0; i <= count; ++i) {
                float t =
                    fill == FillMethod::Radial360
                        ? std::clamp(amount, 0.0f, 1.0f) * static_cast<float>(i) / static_cast<float>(count)
                        : static_cast<float>(i) / steps;
                float a = (90.0f - 360.0f * t) * math::Deg2Rad;
                line.push_back(screen(n, {0.5f + 0.44f * std::cos(a), 0.5f + 0.44f * std::sin(a)}));
            }
            bool closed = fill != FillMethod::Radial360;
            if (closed) line.pop_back();
            dl->PushTextureID(kSolid);
            dl->AddPolyline(line.data(), static_cast<int>(line.size()), col, closed ? ImDrawFlags_Closed : 0,
                            std::min(w, h) * 0.12f * n.scale);
            dl->PopTextureID();
            break;
        }
        }
    }

    // A polyline through unit points of the node's box, `width` in box units.
    void stroke(const UiNode& n, const std::vector<Vec2>& pts, ImU32 col, float width, bool closed) {
        std::vector<ImVec2> line;
        line.reserve(pts.size());
        for (const Vec2& p : pts)
            line.push_back(screen(n, p));
        dl->PushTextureID(kSolid);
        dl->AddPolyline(line.data(), static_cast<int>(line.size()), col, closed ? ImDrawFlags_Closed : 0,
                        width * n.scale);
        dl->PopTextureID();
    }

    // Three quarters of a ring whose tail fades out: turned by its transform, the turn is plain to see.
    void spinner(const UiNode& n, const Color& c) {
        const float w = std::max(n.box.z, 1e-3f), h = std::max(n.box.w, 1e-3f);
        constexpr int kPieces = 12;
        for (int i = 0; i < kPieces; ++i) {
            // Each piece reaches a little into the next, so the arc shows no seams.
            const float t0 = static_cast<float>(i) / kPieces * 0.78f,
                        t1 = (static_cast<float>(i) + 1.15f) / kPieces * 0.78f;
            std::vector<Vec2> arc;
            for (int k = 0; k <= 3; ++k) {
                const float a =
                    (90.0f - 360.0f * (t0 + (t1 - t0) * static_cast<float>(k) / 3.0f)) * math::Deg2Rad;
                arc.push_back({0.5f + 0.42f * std::cos(a), 0.5f + 0.42f * std::sin(a)});
            }
            Color pc = c;
            pc.a *= 1.0f - static_cast<float>(i) / kPieces * 0.9f;
            stroke(n, arc, toU32(pc), std::min(w, h) * 0.14f, false);
        }
        // The head: a round dot where the arc starts.
        UiNode dot = n;
        const float d = std::min(w, h) * 0.2f;
        dot.box = Vec4(n.box.x + 0.5f * w - 0.5f * d, n.box.y + 0.92f * h - 0.5f * d, d, d);
        convex(dot, ellipse(arcSegments(0.5f * d * pixelScale(n))), toU32(c));
    }

    // Small icons in one colour: a coin, a padlock, a speaker, a cog.
    void icon(const UiNode& n, ImageShape shape, const Color& c) {
        const ImU32 col = toU32(c);
        const float w = std::max(n.box.z, 1e-3f), h = std::max(n.box.w, 1e-3f), s = std::min(w, h);
        const int seg = arcSegments(0.5f * s * pixelScale(n));
        auto sub = [&](float x, float y, float bw, float bh) {
            UiNode m = n;
            m.box = Vec4(n.box.x + x * w, n.box.y + y * h, bw * w, bh * h);
            return m;
        };
        Color darker = c;
        darker.r *= 0.62f, darker.g *= 0.62f, darker.b *= 0.62f;
        switch (shape) {
        case ImageShape::Coin:
            convex(n, ellipse(seg), col);
            convex(sub(0.18f, 0.18f, 0.64f, 0.64f), ellipse(seg), toU32(darker));
            convex(sub(0.42f, 0.26f, 0.16f, 0.48f), roundedRect(0.5f, 0.2f, 2), col);
            break;
        case ImageShape::Lock:
            convex(sub(0.14f, 0.0f, 0.72f, 0.56f), roundedRect(0.15f, 0.15f, 2), col);
            stroke(sub(0.28f, 0.36f, 0.44f, 0.56f),
                   {{0, 0.3f}, {0, 0.55f}, {0.15f, 0.88f}, {0.5f, 1}, {0.85f, 0.88f}, {1, 0.55f}, {1, 0.3f}},
                   col, s * 0.1f, false);
            convex(sub(0.44f, 0.16f, 0.12f, 0.22f), roundedRect(0.5f, 0.3f, 2), toU32(darker));
            break;
        case ImageShape::Speaker:
            convex(sub(0.08f, 0.34f, 0.2f, 0.32f), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, col);
            convex(sub(0.08f, 0.12f, 0.46f, 0.76f), {{0.4f, 0.3f}, {1, 0}, {1, 1}, {0.4f, 0.7f}}, col);
            for (int k = 0; k < 2; ++k) {
                const float r = 0.2f + 0.14f * static_cast<float>(k);
                std::vector<Vec2> arc;
                for (int i = -3; i <= 3; ++i) {
                    const float a = static_cast<float>(i) * 0.22f;
                    arc.push_back({0.55f + r * std::cos(a), 0.5f + r * std::sin(a)});
                }
                stroke(n, arc, col, s * 0.07f, false);
            }
            break;
        case ImageShape::Gear: {
            std::vector<Vec2> cog;
            constexpr int kTeeth = 8;
            for (int i = 0; i < kTeeth * 4; ++i) {
                const float a = static_cast<float>(i) / (kTeeth * 4) * 6.2831853f;
                const float r = (i % 4 < 2) ? 0.5f : 0.38f;
                cog.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
            }
            // Concave outline: a fan from the centre fills it.
            cog.insert(cog.begin(), Vec2(0.5f, 0.5f));
            cog.push_back(cog[1]);
            fan(n, cog, kSolid, col, true);
            convex(sub(0.34f, 0.34f, 0.32f, 0.32f), ellipse(seg), toU32(darker));
            break;
        }
        default:
            break;
        }
    }

    static bool isPad(std::string_view k) { return k.rfind("joystick", 0) == 0; }

    // How a key reads on a hint: "W", "UP", "SPACE", and the gamepad's "A", "RT", "START".
    static std::string keyCap(std::string_view k) {
        if (k == "joystick right trigger") return "RT";
        if (k == "joystick left trigger") return "LT";
        if (k.rfind("joystick button ", 0) == 0) {
            static const char* const pad[] = {"A", "B", "X", "Y", "LB", "RB", "BACK", "START"};
            const int b = std::atoi(std::string(k.substr(16)).c_str());
            return b >= 0 && b < 8 ? pad[b] : std::string(k.substr(9));
        }
        if (k == "left shift" || k == "right shift") return "SHIFT";
        std::string up(k);
        for (char& ch : up)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return up;
    }

    // Keys held for any control on screen mean the keyboard or a gamepad is in use; a click or a
    // touch means the touch buttons are.
    void updateInputMode(const std::vector<UiNode>& nodes) {
        if (Input::touchCount() > 0 || Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1)) {
            keysInUse = false;
            return;
        }
        for (const UiNode& n : nodes)
            for (const ButtonShortcut* sc : n.object->GetComponents<ButtonShortcut>())
                for (const std::string& k : sc->keys)
                    if (Input::GetKey(k)) {
                        keysInUse = true;
                        return;
                    }
    }

    // A control as a hint: a small dark key cap with its label and its keys ("GAS  UP / RT").
    void keyHint(const UiNode& n, const GameObject& go, const std::vector<ButtonShortcut*>& shortcuts,
                 bool held) {
        std::string keyboard, pad;
        for (const ButtonShortcut* sc : shortcuts)
            for (const std::string& k : sc->keys) {
                std::string& into = isPad(k) ? pad : keyboard;
                if (into.empty()) into = keyCap(k);
            }
        std::string label;
        for (const Transform* ch : go.transform().children())
            if (const Text* t = ch->gameObject().GetComponent<Text>(); t && t->enabled()) label = t->text;
        const std::string keys = keyboard + (keyboard.empty() || pad.empty() ? "" : " / ") + pad;
        const float px = std::clamp(n.box.w * 0.26f, 13.0f, 22.0f) * n.scale;
        const Face& face = faceFor(px);
        const ImVec2 ks = face.bold->CalcTextSizeA(px, FLT_MAX, 0, keys.c_str());
        const ImVec2 ls = face.regular->CalcTextSizeA(px * 0.8f, FLT_MAX, 0, label.c_str());
        ImVec2 c = screen(n, {0.5f, 0.5f});
        const float w = std::max(ks.x, ls.x) + 20 * n.scale, h = ks.y + ls.y + 10 * n.scale;
        // A hint wider than its button stays inside the screen.
        const float screenW = ImGui::GetIO().DisplaySize.x;
        c.x = std::clamp(c.x, w / 2 + 4, std::max(w / 2 + 4, screenW - w / 2 - 4));
        dl->PushTextureID(kSolid);
        dl->AddRectFilled(ImVec2(c.x - w / 2, c.y - h / 2), ImVec2(c.x + w / 2, c.y + h / 2),
                          held ? IM_COL32(240, 120, 40, 220) : IM_COL32(12, 14, 18, 190), 6 * n.scale);
        dl->AddRect(ImVec2(c.x - w / 2, c.y - h / 2), ImVec2(c.x + w / 2, c.y + h / 2),
                    IM_COL32(255, 255, 255, 90), 6 * n.scale, 0, 1.5f * n.scale);
        dl->PopTextureID();
        dl->AddText(face.regular, px * 0.8f, ImVec2(c.x - ls.x / 2, c.y - h / 2 + 4 * n.scale),
                    IM_COL32(200, 205, 215, 255), label.c_str());
        dl->AddText(face.bold, px, ImVec2(c.x - ks.x / 2, c.y - h / 2 + 4 * n.scale + ls.y),
                    IM_COL32(255, 255, 255, 255), keys.c_str());
    }

    void slider(const UiNode& n, const Slider& s) {
        const float w = std::max(n.box.z, 1e-3f), h = std::max(n.box.w, 1e-3f);
        float r = std::min(w, h) * 0.5f;
        auto outline = roundedRect(r / w, r / h, cornerSteps(r * pixelScale(n)));
        convex(n, outline, toU32(s.backgroundColor));
        float v = s.normalizedValue();
        if (v > 0) {
            // The fill keeps the bar's rounded ends: a rounded bar as long as the value, inset a little.
            const float inset = std::min(2.0f, h * 0.1f);
            UiNode fillNode = n;
            fillNode.box = Vec4(n.box.x + inset, n.box.y + inset, std::max(0.0f, (w - 2 * inset) * v),
                                std::max(0.0f, h - 2 * inset));
            float fw = std::max(fillNode.box.z, 1e-3f), fh = std::max(fillNode.box.w, 1e-3f);
            float fr = std::min(fw, fh) * 0.5f;
            convex(fillNode, roundedRect(fr / fw, fr / fh, cornerSteps(fr * pixelScale(n))),
                   toU32(s.fillColor));
        }
    }

    // A notice: white text on a dark plate, centred a little above the bottom of the screen,
    // wrapped to most of its width.
    void notice(std::string_view message, int width, int height) {
        if (faces.empty()) return;
        const float px = std::clamp(static_cast<float>(height) / 30.0f, 16.0f, 30.0f);
        ImFont* font = faceFor(px).regular;
        const float wrap = static_cast<float>(width) * 0.8f;
        const char* begin = message.data();
        const char* end = begin + message.size();
        const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, wrap, begin, end);
        const float pad = px * 0.6f;
        const ImVec2 at((static_cast<float>(width) - size.x) * 0.5f,
                        static_cast<float>(height) * 0.82f - size.y);
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        fg->AddRectFilled(ImVec2(at.x - pad, at.y - pad), ImVec2(at.x + size.x + pad, at.y + size.y + pad),
                          IM_COL32(10, 12, 18, 225), pad);
        fg->AddRect(ImVec2(at.x - pad, at.y - pad), ImVec2(at.x + size.x + pad, at.y + size.y + pad),
                    IM_COL32(240, 70, 40, 255), pad, 0, 2.0f);
        fg->AddText(font, px, at, IM_COL32(255, 255, 255, 255), begin, end, wrap);
    }

    const Face& faceFor(float px) const {
        for (const Face& f : faces)
            if (f.size >= px) return f;
        return faces.back();
    }

    void text(const UiNode& n, const Text& t, const Color& color) {
        if (t.text.empty() || color.a <= 0.001f || faces.empty()) return;
        const Affine2& m = n.toCanvas;
        const float xfScale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
        const float px = static_cast<float>(std::max(1, t.fontSize)) * n.scale * xfScale;
        if (px < 1) return;
        const Face& face = faceFor(px);
        ImFont* font = t.bold ? face.bold : face.regular;
        const float boxW = n.box.z * n.scale * xfScale;
        const float boxH = n.box.w * n.scale * xfScale;

        // Lines: the text's own breaks, then words wrapped to the box width.
        std::vector<std::string> lines;
        std::string_view all = t.text;
        while (true) {
            std::size_t nl = all.find('\n');
            std::string_view para = all.substr(0, nl);
            std::string cur;
            std::size_t i = 0;
            while (i <= para.size()) {
                std::size_t sp = para.find(' ', i);
                std::string_view word =
                    para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
                std::string tryLine = cur.empty() ? std::string(word) : cur + " " + std::string(word);
                float tw = font->CalcTextSizeA(px, FLT_MAX, 0, tryLine.c_str()).x;
                if (tw > boxW && !cur.empty()) {
                    lines.push_back(cur);
                    cur = std::string(word);
                } else {
                    cur = tryLine;
                }
                if (sp == std::string_view::npos) break;
                i = sp + 1;
            }
            lines.push_back(cur);
            if (nl == std::string_view::npos) break;
            all = all.substr(nl + 1);
        }

        const int a = static_cast<int>(t.alignment);
        const int col = a % 3, row = a / 3; // 0 left/upper, 1 centre/middle, 2 right/lower
        const float lineH = px;
        const float blockH = lineH * static_cast<float>(lines.size());
        ImVec2 centre = screen(n, {0.5f, 0.5f});
        float top = centre.y - boxH * 0.5f;
        if (row == 1) top = centre.y - blockH * 0.5f;
        if (row == 2) top = centre.y + boxH * 0.5f - blockH;
        const ImU32 colour = toU32(color);
        const float lum = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
        // Light text gets a soft drop shadow, so it reads over bright scenery.
        const ImU32 shadow = toU32({0, 0, 0, 0.5f * color.a});
        const float off = std::max(1.0f, px / 22.0f);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            float tw = font->CalcTextSizeA(px, FLT_MAX, 0, line.c_str()).x;
            float x = centre.x - boxW * 0.5f;
            if (col == 1) x = centre.x - tw * 0.5f;
            if (col == 2) x = centre.x + boxW * 0.5f - tw;
            ImVec2 p(std::round(x), std::round(top + lineH * static_cast<float>(i)));
            if (lum > 0.5f) dl->AddText(font, px, ImVec2(p.x + off, p.y + off), shadow, line.c_str());
            dl->AddText(font, px, p, colour, line.c_str());
        }
    }
};

ImGuiUi::ImGuiUi() : impl_(std::make_unique<Impl>()) {}

const UiStats& ImGuiUi::stats() const {
    return impl_->stats;
}

ImGuiUi::~ImGuiUi() {
    if (!impl_->ctx) return;
    ImGui::SetCurrentContext(impl_->ctx);
    impl_->releaseGl();
    ImGui::DestroyContext(impl_->ctx);
    IM_DELETE(impl_->atlas);
}

void ImGuiUi::prepareFonts() {
    if (!preparedFonts().valid()) preparedFonts() = std::async(std::launch::async, makeFonts);
}

bool ImGuiUi::init(std::function<std::uint32_t(const Texture*)> textureName, std::string& error) {
    Impl& d = *impl_;
    d.textureName = std::move(textureName);
    // The atlas prepared while the window opened, else made now.
    Fonts fonts = preparedFonts().valid() ? preparedFonts().get() : makeFonts();
    if (fonts.builtIn)
        log::warning("ui: DejaVu fonts not found under " + std::string(kFontDir) +
                     "; using ImGui's built-in font");
    d.atlas = fonts.atlas;
    d.faces = std::move(fonts.faces);
    d.ctx = ImGui::CreateContext(d.atlas);
    ImGui::SetCurrentContext(d.ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 8;
    style.WindowBorderSize = 0;
    style.WindowPadding = ImVec2(12, 10);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.05f, 0.06f, 0.09f, 0.82f);
    style.Colors[ImGuiCol_Text] = ImVec4(0.92f, 0.95f, 1.0f, 1);
    style.Colors[ImGuiCol_Separator] = ImVec4(1.0f, 0.35f, 0.2f, 0.8f);
    // The draw lists are drawn by the programs here (renderDrawData), which honour each command's
    // vertex offset.
    io.BackendRendererName = "redline";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    if (!d.initGl(error)) return false;
    d.uploadFonts();
    return true;
}

void ImGuiUi::draw(World& world, int width, int height, float dt, const OverlayInfo& overlay) {
    Impl& d = *impl_;
    ImGui::SetCurrentContext(d.ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = std::max(dt, 1e-4f);
    ImGui::NewFrame();
    d.dl = ImGui::GetBackgroundDrawList();
    d.height = static_cast<float>(height);

    const std::vector<UiNode> nodes =
        layout(world, Vec2(static_cast<float>(width), static_cast<float>(height)));
    d.stats = UiStats{};
    d.stats.widgets = static_cast<int>(nodes.size());
    d.updateInputMode(nodes);
    d.hinted.clear();
    for (const UiNode& n : nodes) {
        const GameObject& go = *n.object;
        const Button* b = go.GetComponent<Button>();
        if (d.keysInUse && !d.hinted.empty() &&
            std::any_of(d.hinted.begin(), d.hinted.end(),
                        [&](const Transform* h) { return go.transform().IsChildOf(*h); }))
            continue; // drawn as part of its control's hint
        if (d.keysInUse && b && b->enabled()) {
            const std::vector<ButtonShortcut*> shortcuts = go.GetComponents<ButtonShortcut>();
            bool any = false;
            for (const ButtonShortcut* sc : shortcuts)
                any = any || (sc->enabled() && !sc->keys.empty());
            if (any) {
                bool held = false;
                for (const ButtonShortcut* sc : shortcuts)
                    for (const std::string& k : sc->keys)
                        held = held || Input::GetKey(k);
                d.keyHint(n, go, shortcuts, held);
                d.hinted.push_back(&go.transform());
                continue;
            }
        }
        Color tint = (b && b->enabled()) ? b->currentTint() : Color{};
        // A button that cannot act looks it, label and icons included: grey and faded.
        const Button* owner = b != nullptr ? b : go.GetComponentInParent<Button>();
        const bool disabled = owner != nullptr && owner->enabled() && !owner->interactable;
        if (const Image* img = go.GetComponent<Image>(); img && img->enabled()) {
            if (disabled)
                d.image(n, *img, disabledLook(img->color), Color{1, 1, 1, 1});
            else
                d.image(n, *img, img->color, tint);
        }
        if (const Slider* s = go.GetComponent<Slider>(); s && s->enabled()) d.slider(n, *s);
        if (const Text* t = go.GetComponent<Text>(); t && t->enabled())
            d.text(n, *t, disabled ? disabledLook(t->color) : t->color);
    }

    if (const ScreenNotice* notice = world.findService<ScreenNotice>())
        if (const std::string_view text = notice->current(); !text.empty()) d.notice(text, width, height);

    if (overlay.visible) {
        ImGui::PushFont(d.faces.front().regular);
        ImGui::SetNextWindowPos(ImVec2(12, 12));
        ImGui::Begin("##debug", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
        ImGui::Text("%.0f fps   %.2f ms", overlay.fps, overlay.frameMs);
        ImGui::TextDisabled("%s", overlay.renderer.c_str());
        ImGui::Separator();
        const FrameProfile& prof = world.profile();
        for (std::size_t i = 0; i < prof.micros.size(); ++i)
            ImGui::Text("%-12s %7.3f ms", FrameProfile::phaseName(static_cast<FramePhase>(i)),
                        prof.micros[i] / 1000.0);
        ImGui::Text("%-12s %7.3f ms", "frame", prof.totalMicros / 1000.0);
        ImGui::Separator();
        ImGui::Text("%-12s %7.3f ms", "draw 3D", overlay.sceneMs);
        ImGui::Text("%-12s %7.3f ms", "draw UI", overlay.uiMs);
        ImGui::Text("%-12s %7.3f ms", "present", overlay.swapMs);
        ImGui::Text("meshes %d   particles %d", overlay.meshes, overlay.particles);
        ImGui::End();
        ImGui::PopFont();
    }
    if (drawOver) drawOver(ImGui::GetForegroundDrawList());
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    d.stats.vertices = data->TotalVtxCount;
    for (int i = 0; i < data->CmdListsCount; ++i)
        d.stats.commands += data->CmdLists[i]->CmdBuffer.Size;
    d.renderDrawData(*data);
}

} // namespace rl::ui
