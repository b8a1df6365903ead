/*
 * Runs the life of a hidden window whose only tasks are to take messages and end the player.
 * Creation takes a count on the window class, allocates the object and hands it to the window, and
 * WM_CREATE links the two in both directions. WM_CLOSE forces the quit and destroys the window,
 * and WM_DESTROY cuts both links and ends the message loop. The object outlives its window: it
 * stays allocated, with a null handle, until DestroyBatchModeWindow frees it and gives back the
 * class count.
 */
#include "Platform/Windows/Startup/BatchModeWindow.h"

#include <cerrno>
#include <new>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Crash/ErrorText.h"
#include "Platform/Windows/Input/InputDevices.h"
#include "Platform/Windows/Startup/PlayerCommandLine.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Player/EngineInitialization.h"

namespace
{
const char kBatchModeWindowClass[] = "Kavri.BatchModeWindow";
// One count per object that holds the class. It is a plain int without a lock, so creation and
// destruction must stay on one thread.
int s_ClassCount = 0;

// Gives null before WM_CREATE has stored the pointer and after WM_DESTROY has cleared it.
BatchModeWindow* GetWindowObject(HWND window)
{
    return reinterpret_cast<BatchModeWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
}

LRESULT BatchModeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A batch-mode player is the first copy for "single-instance" as much as a windowed one.
    if (const LRESULT answer = AnswerSingleInstanceMessage(window, message, wParam, lParam))
        return answer;
    switch (message)
    {
        case WM_CREATE:
        {
            BatchModeWindow* object =
                static_cast<BatchModeWindow*>(reinterpret_cast<CREATESTRUCT*>(lParam)->createParams);
            // Answering -1 to WM_CREATE makes CreateWindowEx return null, so CreateBatchModeWindow
            // reports the failure and cleans up.
            if (object == nullptr)
            {
                AddErrorMessage("Failed to initialize batch mode window: %s", GetSystemErrorMessage(EINVAL).c_str());
                return -1;
            }
            object->window = window;
            SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(object));
            return 0;
        }
        case WM_CLOSE:
            // Closing the hidden window is the only way to end batch mode from outside, so a
            // script cannot cancel it.
            ForcePlayerQuit();
            // DestroyWindow sends WM_DESTROY before it returns, so the object's handle is already
            // null afterwards. Returning 0 without DefWindowProc keeps the window from being
            // destroyed a second time.
            if (!DestroyWindow(window))
                printf_console("Failed to destroy batch mode window: %s\n", GetSystemErrorMessage(EINVAL).c_str());
            return 0;
        case WM_DESTROY:
        {
            BatchModeWindow* object = GetWindowObject(window);
            if (object == nullptr)
            {
                ForcePlayerQuit();
                FatalError("Invalid batch mode window handle.");
            }
            PostQuitMessage(0);
            // The null handle tells DestroyBatchModeWindow that the window is gone, and the
            // cleared user data leaves the window no pointer to an object that is about to be
            // freed.
            object->window = nullptr;
            SetWindowLongPtr(window, GWLP_USERDATA, 0);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            // Only an input replay sends keys to the hidden window: they take the player's own
            // input path, as a windowed player's keys do.
            if (GetFrameMayRun())
            {
                bool handled = false;
                return ForwardInputMessage(window, message, wParam, lParam, handled);
            }
            // Keys that arrive while no frame may run are dropped.
            return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

bool RegisterBatchModeWindowClass()
{
    // Only the first holder registers the class. The count rises after success alone, so a failed
    // registration leaves it at 0 and the next call tries again.
    if (s_ClassCount == 0)
    {
        WNDCLASS windowClass;
        windowClass.style = 0;
        windowClass.procedure = &BatchModeWindowProc;
        windowClass.className = kBatchModeWindowClass;
        if (RegisterClass(windowClass) == 0)
        {
            AddErrorMessage("Failed to register batch mode window class: %s", GetSystemErrorMessage(EEXIST).c_str());
            return false;
        }
    }
    ++s_ClassCount;
    return true;
}

void UnregisterBatchModeWindowClass()
{
    // With two holders the first release goes from 2 to 1 and returns, and the second reaches 0
    // and unregisters. The test for 0 comes first so that an extra call cannot make the count
    // negative.
    if (s_ClassCount == 0 || --s_ClassCount > 0)
        return;
    if (!UnregisterClass(kBatchModeWindowClass))
        printf_console("Failed to unregister batch mode window class: %s\n", GetSystemErrorMessage(EBUSY).c_str());
}
} // namespace

// Takes the class, then the object, then the window. Each failure must release what the steps
// before it took, or the class would stay registered.
BatchModeWindow* CreateBatchModeWindow(const char* title)
{
    if (!RegisterBatchModeWindowClass())
    {
        AddErrorMessage("Failed to create batch mode window.");
        return nullptr;
    }
    BatchModeWindow* object = new (std::nothrow) BatchModeWindow();
    if (object == nullptr)
    {
        AddErrorMessage("Failed to create batch mode window: Out of memory.");
        UnregisterBatchModeWindowClass();
        return nullptr;
    }
    // The style is 0, without the visible flag, which keeps the window hidden. The object travels
    // as the last argument and reaches WM_CREATE as createParams.
    if (CreateWindowEx(0, kBatchModeWindowClass, title != nullptr ? title : "", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, object) == nullptr)
    {
        AddErrorMessage("Failed to create batch mode window: %s", GetSystemErrorMessage(EINVAL).c_str());
        delete object;
        UnregisterBatchModeWindowClass();
        return nullptr;
    }
    return object;
}

void DestroyBatchModeWindow(BatchModeWindow* object)
{
    if (object == nullptr)
        return;
    // The handle is null when WM_CLOSE already ended the window. The object must be freed after
    // this call, because WM_DESTROY still writes to it.
    if (object->window != nullptr && !DestroyWindow(object->window))
        printf_console("Failed to destroy batch mode window: %s\n", GetSystemErrorMessage(EINVAL).c_str());
    delete object;
    UnregisterBatchModeWindowClass();
}

// An object whose window was closed still counts until DestroyBatchModeWindow is called for it.
int GetBatchModeWindowClassCount() { return s_ClassCount; }
