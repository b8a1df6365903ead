// One frame's input at a burst: 10,000 window messages (keys, characters, mouse moves with a
// button held, clicks and wheel notches, in turn) pumped through the thread's queue and the
// player's input path (the window procedure gives each to the input devices and queues its
// event, the poll applies what was gathered, the frame's end clears the events), against a plain
// loop that copies the same messages into an array.
//
// Variants (each iteration is one frame of kEvents messages):
//  - PumpAndDispatch: PostMessage of every message, then PeekMessage/DispatchMessage until the
//    queue is empty, the poll, the end of the input frame. Goal: within 2x of CopyIntoArray.
//  - BuildAndQueueEvents: the input path alone (each message handed to the input devices and
//    turned into a queued event), without the thread's queue.
//  - CopyIntoArray: the floor.
//
// Measured (RelWithDebInfo, CPU time per frame of 10,000 messages, median of 3-5 repetitions, a
// shared virtual machine under load): first PumpAndDispatch 48,136 us, BuildAndQueueEvents
// 403 us, CopyIntoArray 11.6 us. The profile put 54% in the kernel and gettid: every post and
// peek asked the kernel for the thread's ID, and every post wrote the queue's eventfd, also to
// the posting thread's own queue. With the ID asked once per thread and self-posts waking nobody:
// 1,205 us; the profile then put 19% in the fine clock of each message's time and 11% in
// erasing the first element of the deque. With the coarse clock and pop_front: PumpAndDispatch
// 854 us (85 ns a message), BuildAndQueueEvents 442 us, CopyIntoArray 11.6 us: 74x and 38x the
// floor, against the goal of 2x. What is left is the work the copy does not do: a locked queue
// (push and take), the window table's lookup for the procedure (twice), the keyboard state, the
// input devices and the event record with its five keyboard-state reads. Then the profile put
// 13% in the window table's locked look-up (once for the post, once for the dispatch): with each
// thread's last looked-up window kept until a window goes, PumpAndDispatch 1,043 us against
// 1,346 us (Release, median of 5 interleaved runs on a loaded machine; CopyIntoArray 13.8 us),
// about 75x. The split after it: building the event record 13%, keyboard-state reads 8%, the
// queue's post and take with their lock about 20%, the input devices 4%, allocations 7%.
#include <benchmark/benchmark.h>

#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "External/Win32/Keyboard.h"
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Input/InputDevices.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Input/InputEventFromMessage.h"
#include "Runtime/Input/InputManager.h"

namespace
{
const int kEvents = 10000;
const int kScreenHeight = 480;

InputManager* s_Input = nullptr;

// The player's window procedure's input path.
void HandleInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    ProcessWindowsInputMessage(nullptr, message, wParam, lParam, handled);
    QueueInputEventFromMessage(message, wParam, lParam, s_Input, kScreenHeight);
}

LRESULT InputWindowProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    HandleInput(message, wParam, lParam);
    return 0;
}

std::vector<MSG> MakeMessages(HWND window)
{
    std::vector<MSG> messages;
    for (int i = 0; i < kEvents; ++i)
    {
        MSG message;
        message.hwnd = window;
        switch (i % 6)
        {
            case 0: message.message = WM_KEYDOWN, message.wParam = 'A' + i % 26, message.lParam = 1; break;
            case 1: message.message = WM_CHAR, message.wParam = 'a' + i % 26, message.lParam = 1; break;
            case 2: message.message = WM_KEYUP, message.wParam = 'A' + i % 26, message.lParam = 0xC0000001; break;
            case 3:
                message.message = WM_MOUSEMOVE, message.wParam = MK_LBUTTON,
                message.lParam = MAKELPARAM(uint16_t(i % 300), uint16_t(i % 200));
                break;
            case 4: message.message = WM_LBUTTONDOWN + (i / 6 % 2), message.lParam = MAKELPARAM(10, 10); break;
            default: message.message = WM_MOUSEWHEEL, message.wParam = WPARAM(120) << 16; break;
        }
        messages.push_back(message);
    }
    return messages;
}

void EndInputFrame()
{
    InputDevicesPoll(false);
    s_Input->InputEndFrame();
    GetInputEventQueue()->Clear();
}

void PumpAndDispatch(benchmark::State& state)
{
    WNDCLASS windowClass{};
    windowClass.procedure = &InputWindowProcedure;
    windowClass.className = "KavriInputBenchmark";
    RegisterClass(windowClass);
    HWND window = CreateWindowEx(0, "KavriInputBenchmark", "", 0, 0, 0, 320, 240, nullptr, nullptr);
    const std::vector<MSG> messages = MakeMessages(window);
    for (auto _ : state)
    {
        for (const MSG& message : messages)
            PostMessage(window, message.message, message.wParam, message.lParam);
        MSG message;
        while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(message);
        EndInputFrame();
    }
    DestroyWindow(window);
    UnregisterClass("KavriInputBenchmark");
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(PumpAndDispatch)->Unit(benchmark::kMicrosecond);

void BuildAndQueueEvents(benchmark::State& state)
{
    const std::vector<MSG> messages = MakeMessages(nullptr);
    for (auto _ : state)
    {
        for (const MSG& message : messages)
            HandleInput(message.message, message.wParam, message.lParam);
        EndInputFrame();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BuildAndQueueEvents)->Unit(benchmark::kMicrosecond);

void CopyIntoArray(benchmark::State& state)
{
    const std::vector<MSG> messages = MakeMessages(nullptr);
    std::vector<MSG> copies(messages.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < messages.size(); ++i)
            copies[i] = messages[i];
        benchmark::DoNotOptimize(copies.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(CopyIntoArray)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    RunStaticInitializers();
    RegisterInputClasses();
    InputManager input(kMemBaseObject, kCreationDefault);
    s_Input = &input;
    InitializeWindowsInput(nullptr);
    const int result = RunSelectedBenchmarks(argc, argv);
    ShutdownWindowsInput();
    return result;
}
