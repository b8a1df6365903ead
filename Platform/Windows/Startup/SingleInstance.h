#pragma once
// Single-instance activation: one running copy per executable and desktop. The first copy
// holds an exclusive lock (flock) on a lock file in $XDG_RUNTIME_DIR (else the temporary
// folder) and listens on a local socket beside it; its main window answers the identity message.
// A second copy finds the lock taken, asks through the socket whether the first copy's window
// answers, and can ask it to come to the front: the first copy's listener posts the identity
// message with an activation request to its own window, whose procedure restores the window
// and brings it to the foreground (AnswerIdentityMessage).
//
// Both sides only talk to a peer of the same user (checked on the socket); a peer that answers
// with anything but this player's identity is not taken for the first copy.
#include <atomic>
#include <thread>
#include "External/Win32/WindowMessages.h"
#include "Runtime/Foundation/Containers/KavriString.h"

class SingleInstance
{
public:
    // The wParam of the identity message that asks the window to come to the front.
    enum
    {
        kActivateRequest = 1
    };

    // Stores the name and registers the identity message (name + "IdentityMessage").
    explicit SingleInstance(const char* name);
    // Stops listening and releases the lock (the process's own end does the same).
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The first call takes the lock (first copy: false from then on, and it starts listening) or
    // finds it taken and asks the holder for its identity, waiting up to 200 ms: true when the
    // holder's window answered. False also when the identity message could not be registered.
    bool IsAnotherInstanceRunning();
    // The first copy's main window: it answers identity requests once set.
    void SetMainWindow(HWND window);
    // Called by the main window procedure before its own handling: m_IdentityMessage for the
    // identity message (after restoring and raising the window when asked to), else 0.
    LRESULT AnswerIdentityMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Asks the other copy to restore and raise its window; true when it did.
    bool ActivateOtherInstance();

    UINT GetIdentityMessage() const { return m_IdentityMessage; }
    const KavriStr& GetMutexName() const { return m_MutexName; }

    // The base name of a path: its last 30 characters, each one that is not an ASCII letter or
    // digit replaced by "-".
    static KavriStr MakeBaseName(const char* applicationPath);

private:
    void Listen();
    void Serve(int connection);
    int ConnectToOther() const;

    KavriStr m_Name;
    KavriStr m_MutexName; // m_Name + "-SingleInstanceMutex-" + the desktop's name
    KavriStr m_LockPath;
    KavriStr m_SocketPath;
    UINT m_IdentityMessage; // 0 when the registration failed
    bool m_Checked = false;
    bool m_OtherFound = false;
    int m_LockFile = -1; // held open (and locked) by the first copy
    int m_Listener = -1;
    int m_StopListening = -1; // an eventfd that ends the listener thread
    std::atomic<HWND> m_Window{nullptr};
    std::thread m_ListenerThread;
};
