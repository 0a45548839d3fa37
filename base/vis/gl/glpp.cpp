#include "base/vis/gl/glpp.h"

#include "common/Log.h"

#include <cstdint>
#include <sstream>

namespace glpp {
namespace {

constexpr const char* readBackTag = "GLFrameBufferObject";

GLint GetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Both framebuffer targets as found, bound again on destruction: binding
// GL_FRAMEBUFFER replaces the draw and the read binding at once.
class FramebufferBindingKeeper {
public:
    FramebufferBindingKeeper()
        : draw_(static_cast<GLuint>(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING))),
          read_(static_cast<GLuint>(GetInteger(GL_READ_FRAMEBUFFER_BINDING))) {}
    FramebufferBindingKeeper(const FramebufferBindingKeeper&) = delete;
    FramebufferBindingKeeper& operator=(const FramebufferBindingKeeper&) = delete;
    ~FramebufferBindingKeeper() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read_);
    }

private:
    GLuint draw_;
    GLuint read_;
};

class RenderbufferBindingKeeper {
public:
    RenderbufferBindingKeeper() : buffer_(static_cast<GLuint>(GetInteger(GL_RENDERBUFFER_BINDING))) {}
    RenderbufferBindingKeeper(const RenderbufferBindingKeeper&) = delete;
    RenderbufferBindingKeeper& operator=(const RenderbufferBindingKeeper&) = delete;
    ~RenderbufferBindingKeeper() { glBindRenderbuffer(GL_RENDERBUFFER, buffer_); }

private:
    GLuint buffer_;
};

// What a read-back changes besides the framebuffer binding: the pack
// alignment, the read buffer of the framebuffer it reads, and the pixel-pack
// buffer, which would turn the destination pointer into a buffer offset.
class PackStateKeeper {
public:
    PackStateKeeper()
        : alignment_(GetInteger(GL_PACK_ALIGNMENT)),
          readBuffer_(static_cast<GLenum>(GetInteger(GL_READ_BUFFER))),
          packBuffer_(static_cast<GLuint>(GetInteger(GL_PIXEL_PACK_BUFFER_BINDING))) {}
    PackStateKeeper(const PackStateKeeper&) = delete;
    PackStateKeeper& operator=(const PackStateKeeper&) = delete;
    ~PackStateKeeper() {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_);
        glReadBuffer(readBuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
    }

private:
    GLint alignment_;
    GLenum readBuffer_;
    GLuint packBuffer_;
};

bool NoError() { return glGetError() == GL_NO_ERROR; }

int ComponentsOf(GLenum format) {
    switch (format) {
    case GL_DEPTH_COMPONENT:
        return 1;
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    default:
        return 0;
    }
}

int BytesOf(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_FLOAT:
        return 4;
    default:
        return 0;
    }
}

bool Refuse(const std::string& text) {
    Log::Stream(Log::error, readBackTag) << text;
    return false;
}

// The read itself, with the named framebuffer (if any) bound by the caller.
bool ReadBound(GLenum readBuffer, int x, int y, int width, int height, GLenum format, GLenum type,
               int alignment, void* data) {
    const PackStateKeeper keeper;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glReadBuffer(readBuffer);
    glReadPixels(x, y, width, height, format, type, data);
    return NoError();
}

} // namespace

GLRenderBufferObject::GLRenderBufferObject() { glGenRenderbuffers(1, &id_); }

GLRenderBufferObject::~GLRenderBufferObject() { glDeleteRenderbuffers(1, &id_); }

bool GLRenderBufferObject::SetStorage(GLenum internalFormat, int width, int height) {
    {
        const RenderbufferBindingKeeper keeper;
        glBindRenderbuffer(GL_RENDERBUFFER, id_);
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    }
    return NoError();
}

GLFrameBufferObject::GLFrameBufferObject() { glGenFramebuffers(1, &id_); }

GLFrameBufferObject::~GLFrameBufferObject() { glDeleteFramebuffers(1, &id_); }

bool GLFrameBufferObject::AttachRenderBuffer(GLenum attachment, const GLRenderBufferObject& buffer) {
    {
        const FramebufferBindingKeeper keeper;
        glBindFramebuffer(GL_FRAMEBUFFER, id_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer.GetId());
    }
    return NoError();
}

bool GLFrameBufferObject::SetDrawBuffer(GLenum buffer) {
    {
        const FramebufferBindingKeeper keeper;
        glBindFramebuffer(GL_FRAMEBUFFER, id_);
        glDrawBuffer(buffer);
    }
    return NoError();
}

GLenum GLFrameBufferObject::CheckStatus() {
    const FramebufferBindingKeeper keeper;
    glBindFramebuffer(GL_FRAMEBUFFER, id_);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

bool GLFrameBufferObject::ReadPixels(GLuint framebuffer, GLenum readBuffer, int x, int y, int width,
                                     int height, GLenum format, GLenum type, int alignment,
                                     std::size_t capacity, void* data) {
    if (alignment != 1 && alignment != 2 && alignment != 4 && alignment != 8) {
        std::ostringstream text;
        text << "invalid pixel row alignment (" << alignment << "), must be either 1,2,4 or 8\n";
        return Refuse(text.str());
    }
    const int components = ComponentsOf(format);
    if (components == 0)
        return Refuse("unimplemented color format");
    const int bytes = BytesOf(type);
    if (bytes == 0)
        return Refuse("invalid color component type");
    // In 64 bits: 16384 x 16384 RGBA floats are 4 GiB.
    const auto rowBytes = static_cast<std::uint64_t>(width < 0 ? 0 : width) * components * bytes;
    const std::uint64_t stride = (rowBytes + alignment - 1) / alignment * alignment;
    if (capacity < static_cast<std::uint64_t>(height < 0 ? 0 : height) * stride)
        return Refuse("insufficient buffer 'imageData'");

    glFinish();
    if (framebuffer == 0)
        return ReadBound(readBuffer, x, y, width, height, format, type, alignment, data);
    const FramebufferBindingKeeper keeper;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return ReadBound(readBuffer, x, y, width, height, format, type, alignment, data);
}

std::pair<int, int> GetMaxRenderbufferSize() {
    const GLint size = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    return {size, size};
}

FramebufferStatus DescribeFramebufferStatus(GLenum status) {
    switch (status) {
    case 0:
        return {true, "call to vtkgl::CheckFramebufferStatusEXT generates an error."};
    case GL_FRAMEBUFFER_COMPLETE:
        return {false, "framebuffer is complete"};
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return {true, "framebuffer has an attachment error"};
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return {true, "framebuffer has a missing attachment"};
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return {true, "framebuffer has bad draw buffer"};
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return {true, "framebuffer has bad read buffer"};
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return {true, "framebuffer is unsupported"};
    default: {
        std::ostringstream text;
        text << "Unknown framebuffer status 0x" << std::hex << status;
        return {true, text.str()};
    }
    }
}

std::vector<GLenum> ColorFormatFallbacks(GLenum format) {
    switch (format) {
    case GL_RGB:
    case GL_RGB8:
        return {GL_RGB565, GL_RGB5};
    case GL_RGBA:
    case GL_RGBA8:
        return {GL_RGBA4};
    default:
        return {};
    }
}

} // namespace glpp
