/*
 * Draws a DebugDrawing's lines as blended GL_LINES over what the frame already holds. draw()
 * flattens them into two vertices per line, streams those into one growing buffer and draws that
 * buffer twice. Impl::ready() links the program and makes the buffers at the first draw that has
 * lines; a failed link is logged once and turns the pass off for the life of the object. The GL
 * entry points must be loaded before draw() is called.
 */
#include "platform/render/gl_lines.hpp"

#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.hpp"
#include "platform/render/debug_drawing.hpp"
#include "platform/render/gl_api.hpp"
#include "platform/render/gl_shaders.hpp"

namespace rl::render {
namespace {

// The shift is multiplied by w to cancel the perspective divide, so it covers the same number of
// pixels at any depth.
const char* const kLineVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec2 uNudge; // a shift in pixels, in clip units
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
    gl_Position.xy += uNudge * gl_Position.w;
}
)";

const char* const kLineFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Seven floats; the offsets and stride given in ready() and the shader's locations 0 and 1 must
// follow this layout.
struct LineVertex {
    float pos[3];
    float color[4];
};

} // namespace

struct GlLines::Impl {
    Program program;
    GLuint vao = 0, vbo = 0;
    // Counted in vertices, not bytes.
    std::size_t capacity = 0;
    bool failed = false;
    std::vector<LineVertex> vertices;

    bool ready() {
        // A failure outranks a program id, so the link is tried just once.
        if (program.id || failed) return !failed;
        std::string error;
        if (!link(program, kLineVs, kLineFs, error)) {
            log::error("render: the line pass is off: " + error);
            failed = true;
            return false;
        }
        gl::GenVertexArrays(1, &vao);
        gl::GenBuffers(1, &vbo);
        gl::BindVertexArray(vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
        const auto stride = static_cast<GLsizei>(sizeof(LineVertex));
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(LineVertex, pos)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(LineVertex, color)));
        gl::BindVertexArray(0);
        return true;
    }
};

GlLines::GlLines() : impl_(std::make_unique<Impl>()) {}

GlLines::~GlLines() {
    // A null DeleteProgram means the entry points were not loaded, so there is nothing to delete.
    if (!impl_ || !gl::DeleteProgram) return;
    if (impl_->vbo) gl::DeleteBuffers(1, &impl_->vbo);
    if (impl_->vao) gl::DeleteVertexArrays(1, &impl_->vao);
    if (impl_->program.id) gl::DeleteProgram(impl_->program.id);
}

void GlLines::draw(const DebugDrawing& drawing, const glm::mat4& viewProjection, int width, int height) {
    Impl& d = *impl_;
    // ready() is tested last, so an empty drawing or a view without area creates no GL objects.
    if (drawing.lines.empty() || width <= 0 || height <= 0 || !d.ready()) return;
    d.vertices.clear();
    for (const DebugLine& l : drawing.lines) {
        const Color& c = l.color;
        d.vertices.push_back({{l.a.x, l.a.y, l.a.z}, {c.r, c.g, c.b, c.a}});
        d.vertices.push_back({{l.b.x, l.b.y, l.b.z}, {c.r, c.g, c.b, c.a}});
    }
    gl::BindVertexArray(d.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, d.vbo);
    // Growing to twice the need keeps reallocation rare: 100 vertices reserve 200, and the next
    // allocation comes only past 200.
    if (d.vertices.size() > d.capacity) {
        d.capacity = d.vertices.size() * 2;
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.capacity * sizeof(LineVertex)), nullptr,
                       GL_STREAM_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(LineVertex)),
                      d.vertices.data());
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(d.program.id);
    gl::UniformMatrix4fv(d.program.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    // Each line twice, the second a pixel to the side and up: two pixels wide reads on a large
    // screen, where the core profile promises only one.
    const float px = 2.0f / static_cast<float>(width), py = 2.0f / static_cast<float>(height);
    const GLint nudge = d.program.loc("uNudge");
    // Clip space is 2 units across, so at a width of 1000 one pixel is 0.002.
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{px, py}}) {
        gl::Uniform2f(nudge, x, y);
        gl::DrawArrays(GL_LINES, 0, static_cast<GLsizei>(d.vertices.size()));
    }
    gl::BindVertexArray(0);
    // Depth testing and culling stay off; a later pass that needs them must enable them itself.
    gl::Disable(GL_BLEND);
}

} // namespace rl::render
