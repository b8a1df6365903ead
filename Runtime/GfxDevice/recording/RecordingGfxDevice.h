#pragma once
// A device that draws nothing and writes down every call it receives, with its arguments, as
// one line of text each (`calls`). Two runs of the same work compare line by line, whichever
// way the calls reached the device (directly, through the device client, on the render
// thread). Device objects are named by the order of their creation ("blend#1", "ib#2",
// "rs#3"), so traces of separate runs compare equal. Queries, ownership handovers and
// statistics are not written down: they depend on who asks, not on what is drawn.
//
// Buffers live in memory (MemoryBuffers.h); every DrawBuffers range is also kept in `draws`
// with the indices and vertices drawn. Immediate mode is the base device's (through the
// dynamic buffer), so its draws arrive as buffer operations too.
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/MemoryBuffers.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

class RecordingGfxDevice : public NullGfxDevice
{
public:
    struct Draw
    {
        bool indexed;
        DrawBuffersRange range;
        uint32_t stride;
        std::vector<uint16_t> indices;    // the indices drawn
        std::vector<uint8_t> firstVertex; // the bytes of the first vertex drawn
        std::vector<uint8_t> vertices;    // the bytes of every vertex of the range
    };

    // dynamicMode: the buffer mode of the dynamic buffer (streaming starts with the capacities).
    explicit RecordingGfxDevice(int dynamicMode = kGfxBufferModeDynamic, size_t vertexBytes = 0, size_t indexBytes = 0);
    ~RecordingGfxDevice() override;

    // Settable description: renderer id, conventions, threadability.
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    void SetConventions(bool openGLTextureCoords, bool halfTexelOffset)
    {
        m_UsesOpenGLTextureCoords = openGLTextureCoords;
        m_UsesHalfTexelOffset = halfTexelOffset;
    }
    void SetThreadable(bool threadable) { m_IsThreadable = threadable; }
    // The height and width GetCurrentTarget* answer (devices that flip viewports read them).
    void SetCurrentTargetSize(int width, int height) override
    {
        m_TargetWidth = width;
        m_TargetHeight = height;
    }
    int GetCurrentTargetWidth() const override { return m_TargetWidth; }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }

    // Built-in shader values: when on, every draw (DrawBuffers, DrawNullGeometry) is preceded
    // by one line per built-in vector or matrix whose value changed since the previous draw
    // ("BuiltinVector <index> [x y z w]", "BuiltinMatrix <index> [16 floats]"), the first draw
    // comparing against the values at the moment recording was switched on. Off by default,
    // so traces that do not ask for them stay as they are.
    void SetRecordBuiltinValues(bool record);

    // The calls whose operation (the first word of the line) is one of the given ones, in
    // order: render-loop tests compare the matrices, viewports or draws alone this way.
    std::vector<std::string> CallsOf(std::initializer_list<const char*> operations) const;
    // The calls so far; the list is emptied.
    std::vector<std::string> TakeCalls();

    // The name the trace gives an object of this device ("none" for null, "?" for a stranger).
    std::string NameOf(const void* object) const;

    // The listed device operations (GfxDeviceOperations.inc) it writes down: those the list's
    // Trace column says Line write their name and arguments (LineBase then keep the GfxDevice
    // behaviour), the Own ones are below in RecordingGfxDevice.cpp.
#define KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, ...) \
    KAVRI_GFX_TRACE_##Trace(Name, Return, __VA_ARGS__)
#define KAVRI_GFX_TRACE_Line(Name, Return, ...) KAVRI_GFX_OVERRIDE(Name, Return, __VA_ARGS__)
#define KAVRI_GFX_TRACE_LineBase(Name, Return, ...) KAVRI_GFX_OVERRIDE(Name, Return, __VA_ARGS__)
#define KAVRI_GFX_TRACE_Own(Name, Return, ...) KAVRI_GFX_OVERRIDE(Name, Return, __VA_ARGS__)
#define KAVRI_GFX_TRACE_None(Name, Return, ...)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef KAVRI_GFX_TRACE_Line
#undef KAVRI_GFX_TRACE_LineBase
#undef KAVRI_GFX_TRACE_Own
#undef KAVRI_GFX_TRACE_None

    // Queries answer what was last set.
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    bool GetWireframe() const override { return m_Wireframe; }
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_ViewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_ProjectionMatrix; }
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(RectInt& out) const override { out = m_Scissor; }

    // Written as "SetShadersThreadable" with the stages that have programs ("1"/"0" each) and each
    // stage's value-buffer size and byte sum ("size/sum"); the last call's buffers are kept.
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount],
                              const uint32_t sizes[kShaderStageCount]) override;
    const std::vector<uint8_t>& LastShaderValues(int stage) const { return m_LastShaderValues[stage]; }
    void* BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes) override;
    void* BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes) override;
    void PresentBackBuffer() override;

    DynamicVBO* CreateDynamicVBO() override;

    std::vector<std::string> calls;
    std::vector<Draw> draws;
    int updates = 0;
    bool failMapping = false;
    bool failBufferCreation = false;
    bool screenshotResult = true; // what CaptureScreenshot answers (it fills the pixels with 0x5a)

private:
    struct Names;
    template<class... Args> void Add(const char* operation, const Args&... args);
    // An argument as the trace shows it: objects by name, enumerations as numbers.
    template<class T> auto Traced(const T& value) const;
    std::string Name(const void* object) const { return NameOf(object); }
    std::string Surface(RenderSurfaceHandle surface) const { return NameOf(surface.object); }
    void AddChangedBuiltinValues();
    const void* Named(const void* object, const char* kind);
    void Forget(const void* object) { m_Names.erase(object); }

    int m_DynamicMode;
    size_t m_VertexBytes;
    size_t m_IndexBytes;
    int m_Created = 0;
    std::unordered_map<const void*, std::string> m_Names;
    std::unordered_map<const void*, size_t> m_WriteOffsets; // where the last write of a buffer began
    RenderSurfaceBase m_BackColor;
    RenderSurfaceBase m_BackDepth;
    Matrix4x4f m_WorldMatrix, m_ViewMatrix, m_ProjectionMatrix;
    RectInt m_Viewport, m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    int m_TargetWidth = 0;
    int m_TargetHeight = 0;
    bool m_RecordBuiltinValues = false;
    BuiltinShaderParamValues m_RecordedBuiltins; // the values at the previous draw
    std::vector<uint8_t> m_LastShaderValues[kShaderStageCount];
};

// Graphics caps for the length of a scope: the constructor saves the global record, tests
// change it through caps(), the destructor puts the saved one back.
class ScopedGraphicsCaps
{
public:
    ScopedGraphicsCaps() : m_Saved(GetGraphicsCaps()) {}
    ~ScopedGraphicsCaps() { GetGraphicsCaps() = m_Saved; }
    ScopedGraphicsCaps(const ScopedGraphicsCaps&) = delete;
    ScopedGraphicsCaps& operator=(const ScopedGraphicsCaps&) = delete;
    GraphicsCaps& caps() { return GetGraphicsCaps(); }

private:
    GraphicsCaps m_Saved;
};
