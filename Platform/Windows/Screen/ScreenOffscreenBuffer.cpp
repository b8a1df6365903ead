/*
 * Keeps an OpenGL framebuffer that stands in for the window, and copies its image to the window at
 * present time. LoadOffscreenGLFunctions must succeed first, with the context current; it fills
 * one table of entry points that the rest of the code calls through. Create builds the objects and
 * publishes the framebuffer's name in g_ScreenFramebuffer, which GetScreenFramebuffer hands out
 * and Present checks. SwitchOff withdraws that name but keeps the objects, while Destroy deletes
 * them too.
 */
#include "Platform/Windows/Screen/ScreenOffscreenBuffer.h"

#include <GLES3/gl3.h>
#include <algorithm>

namespace
{
// Filled by LoadOffscreenGLFunctions. After a successful load renderbufferStorageMultisample alone
// may be null, so it is tested before use.
struct OffscreenGL
{
    void (*genFramebuffers)(GLsizei, GLuint*);
    void (*bindFramebuffer)(GLenum, GLuint);
    void (*framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
    void (*framebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
    void (*genRenderbuffers)(GLsizei, GLuint*);
    void (*bindRenderbuffer)(GLenum, GLuint);
    void (*renderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
    void (*renderbufferStorageMultisample)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
    void (*blitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    void (*deleteFramebuffers)(GLsizei, const GLuint*);
    void (*deleteRenderbuffers)(GLsizei, const GLuint*);
    void (*genTextures)(GLsizei, GLuint*);
    void (*deleteTextures)(GLsizei, const GLuint*);
    void (*bindTexture)(GLenum, GLuint);
    void (*texParameteri)(GLenum, GLenum, GLint);
    void (*texImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    void (*getIntegerv)(GLenum, GLint*);
};

OffscreenGL g_GL{};
bool g_Loaded = false;
// Shared by all buffers: the last Create sets it, and 0 means the window.
unsigned g_ScreenFramebuffer = 0;

// Indexed by OffscreenBufferRecord::format, so the order is fixed; Recreate also reads colour
// format 1 as linear.
const GLenum kInternalFormats[] = {GL_RGBA8, GL_SRGB8_ALPHA8, GL_DEPTH_COMPONENT24};

template<typename Function> bool Resolve(GLProcLookup lookup, const char* name, Function& slot)
{
    slot = reinterpret_cast<Function>(lookup(name));
    return slot != nullptr;
}

// Deletes by the record's kind, so isRenderbuffer must still match the name. Clearing the name
// makes a second call do nothing.
void DeleteBuffer(OffscreenBufferRecord& buffer)
{
    if (buffer.name != 0)
        buffer.isRenderbuffer ? g_GL.deleteRenderbuffers(1, &buffer.name) : g_GL.deleteTextures(1, &buffer.name);
    buffer.name = 0;
}
}

bool LoadOffscreenGLFunctions(GLProcLookup lookup)
{
    // The chain stops at the first name that is not found. The slots filled before it stay set,
    // but g_Loaded is false and keeps them from being called.
    g_Loaded = lookup != nullptr && Resolve(lookup, "glGenFramebuffers", g_GL.genFramebuffers) &&
               Resolve(lookup, "glBindFramebuffer", g_GL.bindFramebuffer) &&
               Resolve(lookup, "glFramebufferTexture2D", g_GL.framebufferTexture2D) &&
               Resolve(lookup, "glFramebufferRenderbuffer", g_GL.framebufferRenderbuffer) &&
               Resolve(lookup, "glGenRenderbuffers", g_GL.genRenderbuffers) &&
               Resolve(lookup, "glBindRenderbuffer", g_GL.bindRenderbuffer) &&
               Resolve(lookup, "glRenderbufferStorage", g_GL.renderbufferStorage) &&
               Resolve(lookup, "glBlitFramebuffer", g_GL.blitFramebuffer) &&
               Resolve(lookup, "glDeleteFramebuffers", g_GL.deleteFramebuffers) &&
               Resolve(lookup, "glDeleteRenderbuffers", g_GL.deleteRenderbuffers) &&
               Resolve(lookup, "glGenTextures", g_GL.genTextures) &&
               Resolve(lookup, "glDeleteTextures", g_GL.deleteTextures) &&
               Resolve(lookup, "glBindTexture", g_GL.bindTexture) &&
               Resolve(lookup, "glTexParameteri", g_GL.texParameteri) &&
               Resolve(lookup, "glTexImage2D", g_GL.texImage2D) && Resolve(lookup, "glGetIntegerv", g_GL.getIntegerv);
    // The result is ignored on purpose: a null slot makes SupportedSamples answer 1.
    if (g_Loaded)
        Resolve(lookup, "glRenderbufferStorageMultisample", g_GL.renderbufferStorageMultisample);
    return g_Loaded;
}

bool AreOffscreenGLFunctionsLoaded() { return g_Loaded; }

unsigned GetScreenFramebuffer() { return g_ScreenFramebuffer; }

namespace
{
// The sample count the driver gives a renderbuffer: 1 without multisampled storage.
int SupportedSamples(int wanted)
{
    if (wanted < 2 || g_GL.renderbufferStorageMultisample == nullptr)
        return 1;
    GLint maximum = 1;
    g_GL.getIntegerv(GL_MAX_SAMPLES, &maximum);
    // With a driver maximum of 4, a request for 8 gives 4 and a request for 2 stays 2.
    return std::max(1, std::min(wanted, int(maximum)));
}

GLuint MakeRenderbuffer(GLenum internalFormat, int samples, int width, int height)
{
    GLuint name = 0;
    g_GL.genRenderbuffers(1, &name);
    // Storage is given to the bound renderbuffer, so the bind must come first. The new name stays
    // bound afterwards.
    g_GL.bindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 1)
        g_GL.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        g_GL.renderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    return name;
}

// A texture of one level, clamped and linearly filtered; the 2D binding is kept.
GLuint MakeColorTexture(GLenum internalFormat, int width, int height)
{
    // The previous texture is bound again at the end, so that the caller's 2D binding on the
    // active unit survives.
    GLint previousTexture = 0;
    g_GL.getIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLuint name = 0;
    g_GL.genTextures(1, &name);
    g_GL.bindTexture(GL_TEXTURE_2D, name);
    // Limiting the levels to 0 makes the texture complete with the single image given below.
    g_GL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    g_GL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    g_GL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_GL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g_GL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_GL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The null pointer allocates storage without contents; the image is undefined until something
    // is drawn or resolved into it.
    g_GL.texImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    nullptr);
    g_GL.bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    return name;
}
}

void ScreenOffscreenBuffer::Create(int width, int height, bool linearColorSpace, int samples)
{
    // Must run before the records below are overwritten, since it needs the old names to delete
    // the old objects.
    Destroy();
    // The parameters hide the members of the same name; the double assignment puts the clamped
    // size into both. A request of 0x0 becomes 1x1.
    this->width = width = std::max(width, 1);
    this->height = height = std::max(height, 1);
    // Kept apart from the count obtained, so that Recreate asks for the full number again: a
    // request for 8 that got 4 is repeated as 8.
    requestedSamples = std::max(samples, 1);
    this->samples = 1;
    const int colorFormat = linearColorSpace ? 1 : 0;
    color = OffscreenBufferRecord{0, false, colorFormat};
    depth = OffscreenBufferRecord{0, true, 2};
    resolved = OffscreenBufferRecord{0, false, colorFormat};
    if (g_Loaded)
    {
        this->samples = SupportedSamples(requestedSamples);
        // Depth and colour must have the same sample count, or the framebuffer would be
        // incomplete.
        depth.name = MakeRenderbuffer(kInternalFormats[depth.format], this->samples, width, height);
        if (this->samples > 1)
        {
            // The game draws into multisampled renderbuffers; the texture receives the resolve.
            color.isRenderbuffer = true;
            color.name = MakeRenderbuffer(kInternalFormats[color.format], this->samples, width, height);
            resolved.name = MakeColorTexture(kInternalFormats[resolved.format], width, height);
            g_GL.genFramebuffers(1, &resolveFramebuffer);
            g_GL.bindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
            g_GL.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved.name, 0);
        }
        else
        {
            color.name = MakeColorTexture(kInternalFormats[color.format], width, height);
        }

        // Made last, so the framebuffer the game draws into is the one left bound, not the resolve
        // framebuffer.
        g_GL.genFramebuffers(1, &framebuffer);
        g_GL.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (color.isRenderbuffer)
            g_GL.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.name);
        else
            g_GL.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.name, 0);
        g_GL.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.name);
    }
    // Without the entry points the name is 0: the buffer counts as active, yet the window remains
    // the screen.
    g_ScreenFramebuffer = framebuffer;
    active = true;
}

void ScreenOffscreenBuffer::Recreate()
{
    if (!active)
        return;
    // Clearing the names first makes the Destroy inside Create delete nothing. The size, colour
    // format and requested samples are left in place as the input for Create.
    color.name = depth.name = resolved.name = 0;
    framebuffer = resolveFramebuffer = 0;
    active = false;
    Create(width, height, color.format == 1, requestedSamples);
}

void ScreenOffscreenBuffer::SwitchOff()
{
    // The framebuffer member keeps its name for a later Destroy; only the shared name is cleared,
    // which also turns Present into a no-op.
    active = false;
    g_ScreenFramebuffer = 0;
    if (g_Loaded)
        g_GL.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ScreenOffscreenBuffer::Destroy()
{
    if (g_Loaded)
    {
        // Leaves the window's framebuffer bound, whether or not there is anything to delete.
        g_GL.bindFramebuffer(GL_FRAMEBUFFER, 0);
        DeleteBuffer(color);
        DeleteBuffer(depth);
        DeleteBuffer(resolved);
        if (framebuffer != 0)
            g_GL.deleteFramebuffers(1, &framebuffer);
        if (resolveFramebuffer != 0)
            g_GL.deleteFramebuffers(1, &resolveFramebuffer);
    }
    color.name = depth.name = resolved.name = 0;
    framebuffer = resolveFramebuffer = 0;
    // A buffer that is not active leaves the shared name alone, since it no longer stands for this
    // one.
    if (active)
        g_ScreenFramebuffer = 0;
    active = false;
}

void ScreenOffscreenBuffer::Present(int gameWidth, int gameHeight, const RectT<int>& letterbox) const
{
    if (g_ScreenFramebuffer == 0 || !g_Loaded)
        return;
    g_GL.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Only a multisampled buffer has a resolve framebuffer. After the resolve it replaces the
    // game's framebuffer as the source of the stretch below.
    if (resolveFramebuffer != 0)
    {
        // Same size, one sample per pixel: the blit that resolves cannot also scale.
        g_GL.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        g_GL.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        g_GL.bindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer);
    }
    g_GL.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The blit takes corners, not sizes: a letterbox at 0,60 of 1920x1080 has the target corners
    // 0,60 and 1920,1140.
    g_GL.blitFramebuffer(0, 0, gameWidth, gameHeight, letterbox.x, letterbox.y, letterbox.x + letterbox.width,
                         letterbox.y + letterbox.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}
