#pragma once
// The reader of the graphics command stream: it owns the real device and performs each
// command on it, on the render thread ("KavriGfxDeviceWorker") when rendering is threaded, or
// on the calling thread when the client plays a display list without one. Only the device
// client talks to it.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxCommandHandshake.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

class GfxDevice;
class GpuProgram;
struct GfxCmdSetShaders;
class GfxDisplayList;

class GfxDeviceWorker
{
public:
    enum
    {
        kPlaybackCapacity = 4 // display lists calling display lists
    };

    // Reads commandQueue (the client's ring; null for a client without render thread).
    explicit GfxDeviceWorker(ThreadedStreamBuffer* commandQueue);
    // Joins the render thread when there is one (after the client's shutdown command) and
    // destroys the real device when the worker created it.
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates the real device for the renderer on this thread and registers it as the real
    // device; with startThread, the render thread takes it over. Null when the back-end cannot
    // start.
    GfxDevice* Startup(GfxDeviceRenderer renderer, bool startThread, bool referenceDevice);
    // The same around a device made elsewhere (the worker does not delete it and does not
    // register it as the process's real device).
    GfxDevice* StartupWithDevice(GfxDevice& device, bool startThread);

    // Starts the render thread, which takes the device over (nothing without a command queue).
    void StartThread();
    // Reads and performs one command from stream.
    void RunCommand(ThreadedStreamBuffer& stream);
    // The render thread's loop: commands until the shutdown command.
    void RunLoop();
    // Without render thread: performs the list (already patched in place) until it ends.
    void PlayDisplayList(GfxDisplayList& list);

    GfxCommandHandshake& GetHandshake() { return m_Handshake; }
    void WaitForCompletion() { m_Handshake.WaitForCompletion(); }
    void WaitForPresent() { m_Handshake.WaitForPresent(); }
    void WaitForFence(uint32_t fence) const { m_Handshake.WaitForFence(fence); }
    // The real device's statistics as of the last synchronisation.
    void GetStatistics(GfxDeviceStats& out);
    GfxDevice* GetRealDevice() const { return m_Device; }
    bool HasThread() const { return m_ThreadStarted; }
    int GetPlaybackDepth() const { return m_PlaybackDepth; }

    // The identifier of the last command performed (for the report of an undecodable one).
    static uint32_t GetLastCommand();

private:
    static void* ThreadEntry(void* worker);
    void PushDisplayList(GfxDisplayList& list);
    void PopDisplayList();
    // A data block of the command being read, in the form both sides choose.
    const void* ReadData(ThreadedStreamBuffer& stream, size_t size, bool pointerForm, bool alwaysStreamed = false);
    void FreeTemporary();

    // A listed operation whose entry's Worker column says Gen: its arguments read back as the
    // list lays them out and the call made on the device (GfxDeviceWorker.cpp).
    template<GfxCommand Op> void Perform(ThreadedStreamBuffer& stream, GfxDevice& device);
    // The commands performed by hand: the Own entries and the commands that are no device
    // operation (GfxWorkerCommands.cpp, GfxWorkerObjects.cpp).
#define KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, ...) KAVRI_GFX_WORKER_##Worker(Name)
#define KAVRI_GFX_COMMAND(Name, Id) KAVRI_GFX_WORKER_Own(Name)
#define KAVRI_GFX_WORKER_Own(Name) void Perform##Name(ThreadedStreamBuffer& stream, GfxDevice& device);
#define KAVRI_GFX_WORKER_Gen(Name)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef KAVRI_GFX_WORKER_Own
#undef KAVRI_GFX_WORKER_Gen
    void SetShadersThreadableFromStream(GfxDevice& device, ThreadedStreamBuffer& stream, const GfxCmdSetShaders& value,
                                        GpuProgram* const programs[kShaderStageCount]);

    GfxCommandHandshake m_Handshake;
    dynamic_array<uint8_t> m_Temporary;
    EngineMutex m_StatsLock;
    GfxDeviceStats m_StatsCopy;
    GfxDevice* m_Device = nullptr;
    bool m_OwnsDevice = false;
    Thread m_Thread;
    bool m_ThreadStarted = false;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_CommandQueue;
    ThreadedStreamBuffer m_PlaybackStreams[kPlaybackCapacity];
    GfxDisplayList* m_PlaybackLists[kPlaybackCapacity] = {};
    int m_PlaybackDepth = 0;
    bool m_Quit = false;
    double m_ReadWaitAtFrameStart = 0.0; // the queue's read-wait total when the frame began
    size_t m_LastRelease = 0;            // read position of the last release of the command queue
};
