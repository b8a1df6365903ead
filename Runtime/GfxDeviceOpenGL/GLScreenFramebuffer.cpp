#include "External/WGL/WGL.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceOpenGL.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
OpenGLPresentHooks s_PresentHooks;
}

void SetOpenGLPresentHooks(const OpenGLPresentHooks& hooks) { s_PresentHooks = hooks; }

void SetOpenGLScreenFramebuffer(unsigned framebuffer)
{
    if (IsGfxDevice() && GetRealGfxDevice().GetRenderer() == kGfxRendererOpenGL)
        static_cast<GfxDeviceGL&>(GetRealGfxDevice()).SetBackBufferFramebuffer(framebuffer);
}

void* GetOpenGLProcAddress(const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); }

void GfxDeviceGL::PresentBackBuffer()
{
    // The display windows first: that leaves the main window the screen again.
    if (m_DisplayTarget != 0 || !m_DisplayWindows.empty())
    {
        PresentDisplayWindows(m_DisplayWindows);
        m_DisplayTarget = 0;
        m_TargetsStale = true;
    }
    // A scaled full screen drew into its offscreen back buffer: stretch that into the window's
    // letterbox first, then bind the screen again, since the blit leaves other framebuffers bound.
    if (m_BackBufferFramebuffer != 0 && s_PresentHooks.presentOffscreen != nullptr)
    {
        const GLFunctions& gl = GetGLFunctions();
        GLint current = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
        s_PresentHooks.presentOffscreen();
        gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(current));
    }
    PresentGraphicsContext(GetMainGraphicsContext());
}
