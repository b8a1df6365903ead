#pragma once
// The per-thread message queue: each thread that posts to itself, peeks or waits gets a queue
// on first use. Messages posted to a window go to the queue of the thread that owns it, thread
// messages to the named thread's queue; both may be posted from any thread. Getting a message
// blocks until one arrives. WM_QUIT is not queued: PostQuitMessage raises a flag that is
// answered, as a WM_QUIT message, only once the queue is empty.
//
// SIGTERM and SIGINT become a close request once InstallCloseSignalHandlers has run: the
// handler only raises a flag and wakes the installing thread's queue; that thread's next peek
// or get turns the flag into WM_CLOSE for the chosen window (or WM_QUIT when there is none).
// The request is also a deadline: a process that has not uninstalled the handlers (or ended)
// ten seconds after the first request, or that gets a second request before it took the first,
// is ended with a message on standard error and the exit status 128 + the signal number. The
// same signal again within a second of the first is that request delivered twice (a supervisor
// signalling the process and then its process group), not a second request.
#include <cstdint>
#include "External/Win32/WindowMessages.h"

// Posts to the window's owning thread. False for an unknown window.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The same with what the poster attaches in the message's extraInfo (the window system marks
// mouse input it made from touches with kTouchSynthesizedMouseMark).
bool PostMessageWithExtraInfo(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uintptr_t extraInfo);
const uintptr_t kTouchSynthesizedMouseMark = 0xFF515700u;
// The thread ID is the kernel's (gettid); false when that thread has no queue yet.
bool PostThreadMessage(uint64_t threadId, UINT message, WPARAM wParam, LPARAM lParam);
// The calling thread's ID as PostThreadMessage takes it; creates the thread's queue.
uint64_t GetCurrentThreadQueueId();
void PostQuitMessage(int exitCode);

// Takes (PM_REMOVE) or looks at (PM_NOREMOVE) the first message of the calling thread's queue
// that matches: `window` null matches every message, otherwise only that window's; a range of
// 0, 0 matches every number. False when none is waiting.
bool PeekMessage(MSG& message, HWND window, UINT first, UINT last, UINT options);
// Waits for a matching message and removes it: true for an ordinary message, false for WM_QUIT
// (whose wParam is the exit code).
bool GetMessage(MSG& message, HWND window, UINT first, UINT last);
// Calls the target window's procedure; 0 for a thread message or an unknown window.
LRESULT DispatchMessage(const MSG& message);
// Keyboard translation has no counterpart on the headless back-end; kept so loops read as usual.
bool TranslateMessage(const MSG& message);

// Holds SIGTERM and SIGINT back (blocked) on the calling thread and the threads it starts from
// now on, so a request sent while the process starts up waits for the handlers instead of
// ending the process by the signal's default action.
void HoldCloseSignals();
// SIGTERM and SIGINT post a close request to the calling thread (see above), which takes a
// request held back since HoldCloseSignals now. The previous handlers are kept and put back by
// UninstallCloseSignalHandlers.
bool InstallCloseSignalHandlers();
void UninstallCloseSignalHandlers();
// The window that receives WM_CLOSE on a close request; null posts WM_QUIT (0) instead.
void SetCloseRequestWindow(HWND window);

// Drops the calling thread's queue with its messages (a thread that ends without calling it
// loses its queue when it exits).
void DestroyCurrentThreadQueue();
