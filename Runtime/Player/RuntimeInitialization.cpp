#include "Runtime/Player/RuntimeInitialization.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceOpenGLES.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceOpenGL.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"

void InitializeRuntime()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    CreateFileSystem();
    RunStaticInitializers();
    // The drawing back-ends built into the player, offered to device selection.
    InstallGfxDeviceOpenGL();
    InstallGfxDeviceOpenGLES();
    // The shader layer's program factory and variant deletion, which the devices call.
    InitializeShaderLayer();
}

void CleanupRuntime()
{
    RunStaticCleanups();
    DestroyFileSystem();
    ClearCurrentDirectory();
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
}
