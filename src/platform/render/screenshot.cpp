/*
 * Reads the current framebuffer back from GL and writes it as a PNG, so it must run with the
 * context current and the picture drawn.
 */
#include <stb_image_write.h>

#include <vector>

#include "platform/render/gl_api.hpp"
#include "platform/render/gl_renderer.hpp"

namespace rl::render {

bool writeScreenshot(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "nothing to capture";
        return false;
    }
    std::vector<unsigned char> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Rows are packed without padding, matching the buffer's size and the stride given to the
    // writer.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Opaque, top row first, as image viewers expect.
    for (std::size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    // GL returns the bottom row first. This setting is global to the library and stays on.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), width, height, 4, px.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace rl::render
