#pragma once

#include <vtk_glew.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The few OpenGL objects off-screen rendering needs, over the entry points of
// VTK's context. Every operation that binds something puts the previous
// binding back, so the wrappers can be used in the middle of VTK's rendering.
// All need a current context that shares objects with the one that made them.
namespace glpp {

// Owns one OpenGL object name for its lifetime; held through shared pointers.
class GLObject {
public:
    GLObject() = default;
    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;
    virtual ~GLObject() = default;

    GLuint GetId() const { return id_; }

protected:
    GLuint id_ = 0;
};

class GLRenderBufferObject : public GLObject {
public:
    GLRenderBufferObject();
    ~GLRenderBufferObject() override;

    // False when glGetError reports an error afterwards (a pending one counts
    // and is consumed).
    bool SetStorage(GLenum internalFormat, int width, int height);
};

class GLFrameBufferObject : public GLObject {
public:
    GLFrameBufferObject();
    ~GLFrameBufferObject() override;

    // attachment: GL_COLOR_ATTACHMENT0 + i or GL_DEPTH_ATTACHMENT.
    bool AttachRenderBuffer(GLenum attachment, const GLRenderBufferObject& buffer);
    // The choice is stored in this framebuffer object.
    bool SetDrawBuffer(GLenum buffer);
    // GL_FRAMEBUFFER_COMPLETE or the reason it is not; 0 when the call failed.
    GLenum CheckStatus();

    // Reads width x height pixels at (x, y) from readBuffer of the named
    // framebuffer (0: whatever is bound, touching no binding) into data, rows
    // bottom first. alignment is the row alignment (1, 2, 4 or 8), capacity the
    // bytes at data. Refusals are logged and leave OpenGL untouched.
    static bool ReadPixels(GLuint framebuffer, GLenum readBuffer, int x, int y, int width, int height,
                           GLenum format, GLenum type, int alignment, std::size_t capacity, void* data);
};

// GL_MAX_RENDERBUFFER_SIZE in both dimensions; (0, 0) without an answer.
std::pair<int, int> GetMaxRenderbufferSize();

// The log text of a completeness status, and whether it is an error.
struct FramebufferStatus {
    bool error;
    std::string text;
};
FramebufferStatus DescribeFramebufferStatus(GLenum status);

// The colour formats to try, in order, after storage of the given format was
// refused; empty for formats without a fallback.
std::vector<GLenum> ColorFormatFallbacks(GLenum format);

} // namespace glpp
