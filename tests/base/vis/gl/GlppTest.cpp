// Under Xvfb, in the context of a live VTK window.

#include "base/vis/gl/glpp.h"
#include "tests/base/vis/gl/GLTestSupport.h"

#include <memory>
#include <vector>

namespace {

GLint Integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

constexpr const char* tag = "GLFrameBufferObject";

// A complete 5 x 2 RGB8 framebuffer with a depth buffer, current in the live
// window's context.
class Glpp : public LiveWindowTest {
protected:
    void SetUp() override {
        LiveWindowTest::SetUp();
        window->MakeCurrent();
        while (glGetError() != GL_NO_ERROR) {
        }
        objects = std::make_unique<Objects>();
        ASSERT_TRUE(color().SetStorage(GL_RGB8, 5, 2));
        ASSERT_TRUE(depth().SetStorage(GL_DEPTH_COMPONENT, 5, 2));
        ASSERT_TRUE(frame().AttachRenderBuffer(GL_COLOR_ATTACHMENT0, color()));
        ASSERT_TRUE(frame().AttachRenderBuffer(GL_DEPTH_ATTACHMENT, depth()));
        ASSERT_TRUE(frame().SetDrawBuffer(GL_COLOR_ATTACHMENT0));
    }

    void ClearToRed() {
        GLint previous = Integer(GL_FRAMEBUFFER_BINDING);
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glBindFramebuffer(GL_FRAMEBUFFER, frame().GetId());
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }

    bool Read(GLenum format, GLenum type, int alignment, std::size_t capacity, void* data) {
        return glpp::GLFrameBufferObject::ReadPixels(frame().GetId(), GL_COLOR_ATTACHMENT0, 0, 0, 5, 2,
                                                     format, type, alignment, capacity, data);
    }

    void TearDown() override {
        objects.reset();
        LiveWindowTest::TearDown();
    }

    // Made once the context is current.
    struct Objects {
        glpp::GLFrameBufferObject frame;
        glpp::GLRenderBufferObject color;
        glpp::GLRenderBufferObject depth;
    };
    std::unique_ptr<Objects> objects;
    glpp::GLFrameBufferObject& frame() { return objects->frame; }
    glpp::GLRenderBufferObject& color() { return objects->color; }
    glpp::GLRenderBufferObject& depth() { return objects->depth; }
};

TEST_F(Glpp, FramebufferWithColourAndDepthIsComplete) {
    EXPECT_NE(frame().GetId(), 0u);
    EXPECT_EQ(frame().CheckStatus(), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(Glpp, ReadsBackTheClearedRed) {
    ClearToRed();
    std::vector<unsigned char> pixels(30, 7);
    ASSERT_TRUE(Read(GL_RGB, GL_UNSIGNED_BYTE, 1, pixels.size(), pixels.data()));
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        EXPECT_EQ((Rgb{pixels[i], pixels[i + 1], pixels[i + 2]}), (Rgb{255, 0, 0})) << i / 3;
}

TEST_F(Glpp, AlignmentIsCheckedFirst) {
    std::vector<unsigned char> pixels(64);
    EXPECT_FALSE(Read(0x1234, GL_UNSIGNED_BYTE, 3, pixels.size(), pixels.data()));
    EXPECT_EQ(Records(tag),
              std::vector<std::string>{"invalid pixel row alignment (3), must be either 1,2,4 or 8\n"});
}

TEST_F(Glpp, RefusalsNameTheirReason) {
    std::vector<unsigned char> pixels(1024);
    const struct {
        GLenum format;
        GLenum type;
        int alignment;
        std::size_t capacity;
        const char* record; // null: accepted
    } cases[] = {
        {0x1234, GL_UNSIGNED_BYTE, 1, 1024, "unimplemented color format"},
        {GL_RGB, GL_SHORT, 1, 1024, "invalid color component type"},
        // A row of 15 bytes pads to 16 at alignment 4.
        {GL_RGB, GL_UNSIGNED_BYTE, 4, 30, "insufficient buffer 'imageData'"},
        {GL_RGB, GL_UNSIGNED_BYTE, 4, 32, nullptr},
        // 16 bytes per RGBA float pixel: never padded.
        {GL_RGBA, GL_FLOAT, 8, 2 * 5 * 16 - 1, "insufficient buffer 'imageData'"},
        {GL_RGBA, GL_FLOAT, 8, 2 * 5 * 16, nullptr},
        {GL_BGRA, GL_UNSIGNED_BYTE, 2, 40, nullptr},
    };
    for (const auto& c : cases) {
        writer->records.clear();
        EXPECT_EQ(Read(c.format, c.type, c.alignment, c.capacity, pixels.data()), c.record == nullptr)
            << std::hex << c.format << " " << c.capacity;
        EXPECT_EQ(Records(tag), c.record ? std::vector<std::string>{c.record} : std::vector<std::string>{})
            << std::hex << c.format << " " << c.capacity;
    }
}

TEST_F(Glpp, ReadBackPutsBindingsAndPackAlignmentBack) {
    glpp::GLFrameBufferObject other;
    ASSERT_TRUE(other.AttachRenderBuffer(GL_COLOR_ATTACHMENT0, color()));
    std::vector<unsigned char> pixels(64);
    const struct {
        const char* name;
        GLuint bound;
        GLuint framebuffer;
        GLenum readBuffer;
        bool succeeds;
    } cases[] = {
        {"named framebuffer", other.GetId(), frame().GetId(), GL_COLOR_ATTACHMENT0, true},
        {"bound framebuffer", other.GetId(), 0, GL_COLOR_ATTACHMENT0, true},
        {"failing read", other.GetId(), frame().GetId(), GL_COLOR_ATTACHMENT3, false},
    };
    for (const auto& c : cases) {
        glBindFramebuffer(GL_FRAMEBUFFER, c.bound);
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        EXPECT_EQ(glpp::GLFrameBufferObject::ReadPixels(c.framebuffer, c.readBuffer, 0, 0, 5, 2, GL_RGB,
                                                        GL_UNSIGNED_BYTE, 1, pixels.size(), pixels.data()),
                  c.succeeds)
            << c.name;
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(c.bound)) << c.name;
        EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(c.bound)) << c.name;
        EXPECT_EQ(Integer(GL_PACK_ALIGNMENT), 2) << c.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

TEST_F(Glpp, RefusedStorageKeepsThePreviousRenderBufferBound) {
    glBindRenderbuffer(GL_RENDERBUFFER, depth().GetId());
    glpp::GLRenderBufferObject refused;
    EXPECT_FALSE(refused.SetStorage(0x1234, 4, 4));
    EXPECT_EQ(Integer(GL_RENDERBUFFER_BINDING), static_cast<GLint>(depth().GetId()));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

TEST_F(Glpp, MaximumRenderBufferSizeIsTheDrivers) {
    const auto [width, height] = glpp::GetMaxRenderbufferSize();
    EXPECT_EQ(width, Integer(GL_MAX_RENDERBUFFER_SIZE));
    EXPECT_EQ(height, width);
    EXPECT_GE(width, 4096);
}

} // namespace
