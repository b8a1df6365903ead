#include "External/Win32/MessageQueue.h"
#include "External/Win32/Keyboard.h"
#include "External/Win32/WindowInternal.h"
#include "External/Win32/WindowSystem.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <unordered_map>

namespace
{
struct ThreadQueue
{
    std::mutex lock;
    std::deque<MSG> messages;
    bool quitPosted = false;
    int quitCode = 0;
    int wake = -1; // an eventfd: each post adds one, a waiter polls it
    uint64_t thread = 0;

    ~ThreadQueue()
    {
        if (wake >= 0)
            close(wake);
    }
};

struct QueueTable
{
    std::mutex lock;
    std::unordered_map<uint64_t, std::shared_ptr<ThreadQueue>> queues;
};

// Never destroyed: threads may post while the process exits.
QueueTable& Queues()
{
    static QueueTable* table = new QueueTable;
    return *table;
}

// Removes the thread's queue from the table when the thread ends.
struct QueueOwner
{
    std::shared_ptr<ThreadQueue> queue;
    ~QueueOwner() { DestroyCurrentThreadQueue(); }
};
thread_local QueueOwner t_Queue;

// The close request raised by SIGTERM or SIGINT. Only lock-free atomics are touched from the
// signal handler.
std::atomic<int> g_CloseRequested{0};
std::atomic<int> g_SignalWakeDescriptor{-1};
std::atomic<uint64_t> g_SignalThread{0};
std::atomic<HWND> g_CloseWindow{nullptr};
struct sigaction g_PreviousTerm, g_PreviousInt, g_PreviousAlarm;
bool g_SignalsInstalled = false;

// A process stuck inside a frame (a script that never returns, a wait that never ends) cannot
// take a close request, yet SIGTERM must still end it. The first request gives it this long to
// quit (SIGALRM then ends it); a second request while the first has not been taken ends it at
// once.
constexpr unsigned kCloseRequestGraceSeconds = 10;
std::atomic<int> g_CloseSignal{0}; // the signal of the first request, 0 before one came
// One request often arrives twice: a supervisor such as timeout(1) signals the process and then
// its whole process group, microseconds apart, before the main loop could take the first. The
// same signal again within this window is that same request, not a second one.
constexpr int64_t kRepeatedRequestWindowMilliseconds = 1000;
std::atomic<int64_t> g_CloseRequestTime{0}; // monotonic milliseconds of the first request

void Wake(int descriptor)
{
    const uint64_t one = 1;
    while (write(descriptor, &one, sizeof(one)) < 0 && errno == EINTR)
    {
    }
}

ThreadQueue& CurrentQueue()
{
    if (!t_Queue.queue)
    {
        auto queue = std::make_shared<ThreadQueue>();
        queue->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        queue->thread = CurrentThreadId();
        QueueTable& table = Queues();
        std::lock_guard<std::mutex> guard(table.lock);
        table.queues[queue->thread] = queue;
        t_Queue.queue = std::move(queue);
    }
    return *t_Queue.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(uint64_t thread)
{
    QueueTable& table = Queues();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.queues.find(thread);
    return found != table.queues.end() ? found->second : nullptr;
}

// The coarse clock: a message's time needs milliseconds, not the fine clock's cost on every post
// (as on Windows, it advances by the scheduler's tick).
uint32_t NowMilliseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

// A thread posting to its own queue is not waiting: it looks at the queue before it next waits,
// so only posts from other threads need to wake it.
void Post(ThreadQueue& queue, const MSG& message)
{
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        queue.messages.push_back(message);
    }
    if (queue.thread != CurrentThreadId())
        Wake(queue.wake);
}

MSG MakeMessage(HWND window, UINT number, WPARAM wParam, LPARAM lParam)
{
    MSG message;
    message.hwnd = window;
    message.message = number;
    message.wParam = wParam;
    message.lParam = lParam;
    message.time = NowMilliseconds();
    return message;
}

// Turns a pending close request into a message, on the thread that installed the handlers.
void DeliverCloseRequest()
{
    if (g_SignalThread.load() != CurrentThreadId() || g_CloseRequested.exchange(0) == 0)
        return;
    HWND window = g_CloseWindow.load();
    if (window == nullptr || !PostMessage(window, WM_CLOSE, 0, 0))
        PostQuitMessage(0);
}

bool Matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window != nullptr && message.hwnd != window)
        return false;
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

// The first matching message, else WM_QUIT when it is raised and nothing else waits.
bool TakeMessage(ThreadQueue& queue, MSG& message, HWND window, UINT first, UINT last, bool remove)
{
    std::lock_guard<std::mutex> guard(queue.lock);
    for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it)
    {
        if (Matches(*it, window, first, last))
        {
            message = *it;
            if (remove && it == queue.messages.begin())
                queue.messages.pop_front();
            else if (remove)
                queue.messages.erase(it);
            return true;
        }
    }
    if (queue.quitPosted && queue.messages.empty())
    {
        message = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
        if (remove)
            queue.quitPosted = false;
        return true;
    }
    return false;
}

// A window system delivers its events only when asked, so a waiter with one looks again every
// few milliseconds; without one it sleeps until a post wakes it.
void PumpWindowSystem()
{
    if (auto pump = GetWindowSystemBackend().pumpEvents)
        pump();
}

void WaitForWake(ThreadQueue& queue)
{
    const int timeout = GetWindowSystemBackend().pumpEvents != nullptr ? 5 : -1;
    struct pollfd wait = {queue.wake, POLLIN, 0};
    while (poll(&wait, 1, timeout) < 0 && errno == EINTR)
    {
        // A signal interrupted the wait; its close request is looked at by the caller's loop.
        if (g_CloseRequested.load() != 0)
            return;
    }
    uint64_t count;
    while (read(queue.wake, &count, sizeof(count)) < 0 && errno == EINTR)
    {
    }
}

[[noreturn]] void EndWithoutAnsweringTheCloseRequest()
{
    static const char kMessage[] = "The close request was not answered in time: the process ends now.\n";
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    // The exit status a shell gives a process the signal itself ended.
    _exit(128 + g_CloseSignal.load());
}

void OnCloseRequestGraceOver(int) { EndWithoutAnsweringTheCloseRequest(); }

// Monotonic milliseconds; clock_gettime may be called from a signal handler.
int64_t SignalSafeMilliseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void OnCloseSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int64_t now = SignalSafeMilliseconds();
    int first = 0;
    if (g_CloseSignal.compare_exchange_strong(first, signalNumber))
    {
        g_CloseRequestTime.store(now);
        alarm(kCloseRequestGraceSeconds);
    }
    else if (first == signalNumber && now - g_CloseRequestTime.load() < kRepeatedRequestWindowMilliseconds)
    {
        // The first request delivered again: it is pending or being answered already.
        errno = savedErrno;
        return;
    }
    if (g_CloseRequested.exchange(1) != 0)
        EndWithoutAnsweringTheCloseRequest();
    const int descriptor = g_SignalWakeDescriptor.load();
    if (descriptor >= 0)
    {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(descriptor, &one, sizeof(one));
    }
    errno = savedErrno;
}
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageWithExtraInfo(window, message, wParam, lParam, 0);
}

bool PostMessageWithExtraInfo(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uintptr_t extraInfo)
{
    uint64_t owner = 0;
    WNDPROC procedure = nullptr;
    if (!GetWindowOwnerAndProcedure(window, owner, procedure))
        return false;
    MSG posted = MakeMessage(window, message, wParam, lParam);
    posted.extraInfo = extraInfo;
    if (owner == CurrentThreadId())
    {
        Post(CurrentQueue(), posted);
        return true;
    }
    std::shared_ptr<ThreadQueue> queue = QueueOfThread(owner);
    if (!queue)
        return false; // the owning thread has ended
    Post(*queue, posted);
    return true;
}

bool PostThreadMessage(uint64_t threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> queue = QueueOfThread(threadId);
    if (!queue)
        return false;
    Post(*queue, MakeMessage(nullptr, message, wParam, lParam));
    return true;
}

uint64_t GetCurrentThreadQueueId() { return CurrentQueue().thread; }

void PostQuitMessage(int exitCode)
{
    ThreadQueue& queue = CurrentQueue();
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        queue.quitPosted = true;
        queue.quitCode = exitCode;
    }
    Wake(queue.wake);
}

bool PeekMessage(MSG& message, HWND window, UINT first, UINT last, UINT options)
{
    ThreadQueue& queue = CurrentQueue();
    DeliverCloseRequest();
    PumpWindowSystem();
    return TakeMessage(queue, message, window, first, last, (options & PM_REMOVE) != 0);
}

bool GetMessage(MSG& message, HWND window, UINT first, UINT last)
{
    ThreadQueue& queue = CurrentQueue();
    for (;;)
    {
        DeliverCloseRequest();
        PumpWindowSystem();
        if (TakeMessage(queue, message, window, first, last, true))
            return message.message != WM_QUIT;
        WaitForWake(queue);
    }
}

LRESULT DispatchMessage(const MSG& message)
{
    uint64_t owner = 0;
    WNDPROC procedure = nullptr;
    if (message.hwnd == nullptr || !GetWindowOwnerAndProcedure(message.hwnd, owner, procedure))
        return 0;
    NoteKeyboardMessage(message.message, message.wParam, message.lParam);
    return procedure(message.hwnd, message.message, message.wParam, message.lParam);
}

bool TranslateMessage(const MSG&) { return false; }

void HoldCloseSignals()
{
    sigset_t closeSignals;
    sigemptyset(&closeSignals);
    sigaddset(&closeSignals, SIGTERM);
    sigaddset(&closeSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &closeSignals, nullptr);
}

bool InstallCloseSignalHandlers()
{
    if (g_SignalsInstalled)
        return g_SignalThread.load() == CurrentThreadId();
    ThreadQueue& queue = CurrentQueue();
    g_SignalThread.store(queue.thread);
    g_SignalWakeDescriptor.store(queue.wake);
    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, &g_PreviousTerm) != 0)
        return false;
    if (sigaction(SIGINT, &action, &g_PreviousInt) != 0)
    {
        sigaction(SIGTERM, &g_PreviousTerm, nullptr);
        return false;
    }
    struct sigaction grace = {};
    grace.sa_handler = OnCloseRequestGraceOver;
    sigemptyset(&grace.sa_mask);
    if (sigaction(SIGALRM, &grace, &g_PreviousAlarm) != 0)
    {
        sigaction(SIGTERM, &g_PreviousTerm, nullptr);
        sigaction(SIGINT, &g_PreviousInt, nullptr);
        return false;
    }
    g_SignalsInstalled = true;
    // A request held back since start-up is taken now, by the handler just installed.
    sigset_t closeSignals;
    sigemptyset(&closeSignals);
    sigaddset(&closeSignals, SIGTERM);
    sigaddset(&closeSignals, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &closeSignals, nullptr);
    return true;
}

void UninstallCloseSignalHandlers()
{
    if (!g_SignalsInstalled)
        return;
    sigaction(SIGTERM, &g_PreviousTerm, nullptr);
    sigaction(SIGINT, &g_PreviousInt, nullptr);
    // The request has been carried out (or the caller takes over): no deadline is left.
    alarm(0);
    sigaction(SIGALRM, &g_PreviousAlarm, nullptr);
    g_SignalWakeDescriptor.store(-1);
    g_SignalThread.store(0);
    g_CloseRequested.store(0);
    g_CloseSignal.store(0);
    g_CloseRequestTime.store(0);
    g_SignalsInstalled = false;
}

void SetCloseRequestWindow(HWND window) { g_CloseWindow.store(window); }

void DestroyCurrentThreadQueue()
{
    if (!t_Queue.queue)
        return;
    if (g_SignalThread.load() == t_Queue.queue->thread)
        UninstallCloseSignalHandlers();
    QueueTable& table = Queues();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        table.queues.erase(t_Queue.queue->thread);
    }
    t_Queue.queue.reset();
}
