/*
 * Finds out by an exclusive file lock whether another copy already runs, and lets a later copy
 * send one-byte requests to the holder over a Unix socket. IsAnotherInstanceRunning comes first:
 * it builds the paths, takes the lock and starts the listener thread, and ActivateOtherInstance
 * refuses until it has found a copy. In the first copy, Listen accepts one connection at a time
 * and Serve answers it once SetMainWindow has stored a window. An activation request then reaches
 * AnswerIdentityMessage as a posted message. Both threads share the window handle, which is
 * atomic; the descriptors are set before the listener starts.
 */
#include "Platform/Windows/Startup/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Crash/Digest.h"
#include "Platform/Windows/Services/SystemInfo.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"

namespace
{
const char kIdentifyRequest = 'I';
const char kActivateRequestByte = 'A';
const int kAnswerTimeoutMilliseconds = 200;
const size_t kBaseNameLength = 30;

bool IsAsciiLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

KavriStr ReplaceOtherCharacters(const char* text)
{
    KavriStr result(text != nullptr ? text : "");
    for (char& c : result)
    {
        if (!IsAsciiLetterOrDigit(c))
            c = '-';
    }
    return result;
}

// The desktop the process runs on: copies on different displays do not see each other.
KavriStr DesktopName()
{
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"})
    {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return ReplaceOtherCharacters(value);
    }
    return "console";
}

// A relative path would point into each copy's own working folder, so two copies could lock
// different files; such a value, or one that is no existing folder, falls back to the temporary
// folder.
KavriStr RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status;
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &status) == 0 && S_ISDIR(status.st_mode))
        return runtime;
    return GetTemporaryFolder();
}

// Socket paths are short (108 bytes), so the files are named after a digest of the name.
KavriStr ShortFileStem(const KavriStr& mutexName)
{
    // Eight digest bytes give 16 hex digits, so user 1000 gets a 27-character stem beginning
    // "kavri-1000-". The user id keeps users apart where they share the temporary folder.
    uint8_t digest[kMD5DigestSize];
    ComputeMD5(mutexName.data(), mutexName.size(), digest);
    KavriStr stem = Format("kavri-%u-", static_cast<unsigned>(getuid()));
    for (int i = 0; i < 8; ++i)
        stem += Format("%02x", digest[i]);
    return stem;
}

bool PeerIsSameUser(int connection)
{
    struct ucred credentials;
    socklen_t size = sizeof(credentials);
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

void SetTimeouts(int connection)
{
    struct timeval timeout = {0, kAnswerTimeoutMilliseconds * 1000};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

bool SendAll(int connection, const void* data, size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0)
    {
        // Without MSG_NOSIGNAL a peer that has closed its end would raise SIGPIPE, which by
        // default ends the process.
        const ssize_t sent = send(connection, next, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        next += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Reads until `size` bytes, the peer's end, or the time-out.
KavriStr ReceiveUpTo(int connection, size_t size)
{
    KavriStr text;
    char buffer[256];
    while (text.size() < size)
    {
        const size_t wanted = size - text.size() < sizeof(buffer) ? size - text.size() : sizeof(buffer);
        const ssize_t got = recv(connection, buffer, wanted, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

sockaddr_un SocketAddress(const KavriStr& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// Built by both sides and compared whole. For the name "Game" it is 18 bytes, and the newline as
// the last of them keeps it from matching the start of the answer for "Game2".
KavriStr IdentityAnswer(const KavriStr& name) { return "KAVRI-PLAYER:" + name + "\n"; }
}

SingleInstance::SingleInstance(const char* name)
    : m_Name(name != nullptr ? name : ""),
      m_IdentityMessage(RegisterWindowMessage((m_Name + "IdentityMessage").c_str()))
{
}

// The listener must be woken and joined before its descriptors are closed, because it polls them.
SingleInstance::~SingleInstance()
{
    if (m_ListenerThread.joinable())
    {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(m_StopListening, &one, sizeof(one));
        m_ListenerThread.join();
    }
    if (m_Listener >= 0)
    {
        close(m_Listener);
        unlink(m_SocketPath.c_str());
    }
    if (m_StopListening >= 0)
        close(m_StopListening);
    // The lock goes last: released earlier, it would let a new copy bind its socket at the same
    // path, and the unlink above would then remove that one.
    if (m_LockFile >= 0)
        close(m_LockFile); // releases the lock
}

KavriStr SingleInstance::MakeBaseName(const char* applicationPath)
{
    const size_t length = applicationPath != nullptr ? std::strlen(applicationPath) : 0;
    const char* tail = length > kBaseNameLength ? applicationPath + length - kBaseNameLength : applicationPath;
    return ReplaceOtherCharacters(tail);
}

bool SingleInstance::IsAnotherInstanceRunning()
{
    if (m_IdentityMessage == 0)
        return false;
    // The answer is kept because a second attempt would mislead: flock ties the lock to one open
    // of the file, so the first copy opening it again would be refused by its own lock.
    if (m_Checked)
        return m_OtherFound;
    m_Checked = true;
    m_MutexName = m_Name + "-SingleInstanceMutex-" + DesktopName();
    const KavriStr stem = AppendPathName(RuntimeFolder(), ShortFileStem(m_MutexName));
    m_LockPath = stem + ".lock";
    m_SocketPath = stem + ".socket";

    // O_CLOEXEC keeps the descriptor out of programs the player starts; one that inherited it
    // would keep the lock taken after the player has ended.
    const int lockFile = open(m_LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFile < 0)
        return false; // no lock can be had: run on, as when no other copy answers
    if (flock(lockFile, LOCK_EX | LOCK_NB) == 0)
    {
        // The first copy: a socket left by a copy that died is ours to replace.
        m_LockFile = lockFile;
        unlink(m_SocketPath.c_str());
        m_Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = SocketAddress(m_SocketPath);
        m_StopListening = eventfd(0, EFD_CLOEXEC);
        // If a step fails, the lock stays held without a listener: this copy still counts as the
        // first, and later copies get no answer and run on.
        if (m_Listener >= 0 && m_StopListening >= 0 &&
            bind(m_Listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
            listen(m_Listener, 4) == 0)
            m_ListenerThread = std::thread([this]() { Listen(); });
        return false;
    }
    close(lockFile);

    const int connection = ConnectToOther();
    if (connection < 0)
        return false;
    const KavriStr expected = IdentityAnswer(m_Name);
    m_OtherFound = SendAll(connection, &kIdentifyRequest, 1) && ReceiveUpTo(connection, expected.size()) == expected;
    close(connection);
    return m_OtherFound;
}

int SingleInstance::ConnectToOther() const
{
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return -1;
    SetTimeouts(connection);
    const sockaddr_un address = SocketAddress(m_SocketPath);
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        !PeerIsSameUser(connection))
    {
        close(connection);
        return -1;
    }
    return connection;
}

void SingleInstance::SetMainWindow(HWND window) { m_Window.store(window); }

LRESULT SingleInstance::AnswerIdentityMessage(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    // The test for 0 matters because an unregistered identity would otherwise match message 0,
    // WM_NULL.
    if (m_IdentityMessage == 0 || message != m_IdentityMessage)
        return 0;
    if (wParam == kActivateRequest)
    {
        // Restoring is limited to a minimised window, as SW_RESTORE would also shrink a maximised
        // one.
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
    }
    return static_cast<LRESULT>(m_IdentityMessage);
}

// True means that the first copy has queued the request; its window is raised later, when the
// thread that owns it handles the message.
bool SingleInstance::ActivateOtherInstance()
{
    if (!m_OtherFound)
        return false;
    const int connection = ConnectToOther();
    if (connection < 0)
        return false;
    const bool activated = SendAll(connection, &kActivateRequestByte, 1) && ReceiveUpTo(connection, 1) == "1";
    close(connection);
    return activated;
}

void SingleInstance::Listen()
{
    struct pollfd waits[2] = {{m_Listener, POLLIN, 0}, {m_StopListening, POLLIN, 0}};
    for (;;)
    {
        if (poll(waits, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stopping is tested before accepting, so a waiting connection does not delay the
        // destructor's join.
        if (waits[1].revents != 0)
            return;
        const int connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        SetTimeouts(connection);
        if (PeerIsSameUser(connection))
            Serve(connection);
        close(connection);
    }
}

void SingleInstance::Serve(int connection)
{
    // Without its main window the first copy does not answer yet, and the second runs on.
    const HWND window = m_Window.load();
    if (window == nullptr || !IsWindow(window))
        return;
    const KavriStr request = ReceiveUpTo(connection, 1);
    if (request.size() != 1)
        return;
    if (request[0] == kIdentifyRequest)
    {
        const KavriStr answer = IdentityAnswer(m_Name);
        SendAll(connection, answer.data(), answer.size());
    }
    else if (request[0] == kActivateRequestByte)
    {
        // The window belongs to the main thread: the request travels through its queue.
        const bool posted = PostMessage(window, m_IdentityMessage, kActivateRequest, 0);
        SendAll(connection, posted ? "1" : "0", 1);
    }
}
