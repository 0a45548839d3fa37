// Headless: the completeness texts, the colour-format ladder and the read-back
// refusals that come before any OpenGL call need no context.

#include "base/vis/gl/glpp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FramebufferStatus, EveryStatusHasItsText) {
    const struct {
        GLenum status;
        bool error;
        const char* text;
    } cases[] = {
        {0, true, "call to vtkgl::CheckFramebufferStatusEXT generates an error."},
        {0x8CD5, false, "framebuffer is complete"},
        {0x8CD6, true, "framebuffer has an attachment error"},
        {0x8CD7, true, "framebuffer has a missing attachment"},
        {0x8CD8, true, "Unknown framebuffer status 0x8cd8"},
        {0x8CD9, true, "Unknown framebuffer status 0x8cd9"},
        {0x8CDA, true, "Unknown framebuffer status 0x8cda"},
        {0x8CDB, true, "framebuffer has bad draw buffer"},
        {0x8CDC, true, "framebuffer has bad read buffer"},
        {0x8CDD, true, "framebuffer is unsupported"},
        {0x10, true, "Unknown framebuffer status 0x10"},
    };
    for (const auto& c : cases) {
        const glpp::FramebufferStatus described = glpp::DescribeFramebufferStatus(c.status);
        EXPECT_EQ(described.text, c.text) << std::hex << c.status;
        EXPECT_EQ(described.error, c.error) << std::hex << c.status;
    }
}

TEST(FramebufferStatus, ColourFormatsFallBackToFewerBits) {
    const struct {
        GLenum format;
        std::vector<GLenum> fallbacks;
    } cases[] = {
        {0x1907 /* GL_RGB */, {0x8D62, 0x8050}},
        {0x8051 /* GL_RGB8 */, {0x8D62, 0x8050}},
        {0x1908 /* GL_RGBA */, {0x8056}},
        {0x8058 /* GL_RGBA8 */, {0x8056}},
        {0x8D62 /* GL_RGB565 */, {}},
        {0x8056 /* GL_RGBA4 */, {}},
        {0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glpp::ColorFormatFallbacks(c.format), c.fallbacks) << std::hex << c.format;
}

// Refused before any OpenGL call, so no context is needed: in 32 bits the
// 4 GiB of 16384 x 16384 RGBA floats would wrap to 0 and pass.
TEST(ReadPixelsRefusal, CapacityIsComparedIn64Bits) {
    EXPECT_FALSE(glpp::GLFrameBufferObject::ReadPixels(0, GL_BACK, 0, 0, 16384, 16384, GL_RGBA, GL_FLOAT, 8,
                                                       std::size_t{16384} * 16384 * 16 - 1, nullptr));
}

} // namespace
