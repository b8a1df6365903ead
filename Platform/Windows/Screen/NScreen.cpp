// The remote screen's shared block, its lock and the per-frame exchange.
#include "Platform/Windows/Screen/NScreen.h"
#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <ctime>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
// An object that another user owns, or that others may open, could be read or fed by them.
bool IsPrivateToUser(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }
} // namespace

NScreenSharedMem::NScreenSharedMem(const KavriStr& name, size_t pixelAreaSize, bool isCreator)
    : m_Name("/" + name), m_MappingSize(kNScreenHeaderSize + pixelAreaSize), m_IsCreator(isCreator)
{
}

NScreenSharedMem::~NScreenSharedMem() { Close(); }

namespace
{
// Opens the named object; the peer's side (or a player that finds none) creates it, and
// `created` tells whether this call made it.
int OpenSharedObject(const KavriStr& name, bool isCreator, bool& created)
{
    created = false;
    if (isCreator)
        return shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    for (;;)
    {
        const int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (made >= 0 || errno != EEXIST)
        {
            created = made >= 0;
            return made;
        }
        // The peer made it meanwhile: open that one.
    }
}

sem_t* OpenSemaphore(const KavriStr& name, bool isCreator, bool& created)
{
    created = false;
    if (isCreator)
        return sem_open(name.c_str(), O_CREAT, 0600, 1);
    for (;;)
    {
        sem_t* semaphore = sem_open(name.c_str(), 0);
        if (semaphore != SEM_FAILED || errno != ENOENT)
            return semaphore;
        semaphore = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 1);
        if (semaphore != SEM_FAILED || errno != EEXIST)
        {
            created = semaphore != SEM_FAILED;
            return semaphore;
        }
    }
}
} // namespace

bool NScreenSharedMem::Open()
{
    if (IsOpen())
        return true;
    bool createdObject = false;
    m_Fd = OpenSharedObject(m_Name, m_IsCreator, createdObject);
    struct stat info;
    if (m_Fd < 0 || !IsPrivateToUser(m_Fd) || fstat(m_Fd, &info) != 0 ||
        (static_cast<size_t>(info.st_size) < m_MappingSize && ftruncate(m_Fd, static_cast<off_t>(m_MappingSize)) != 0))
    {
        printf_console("NScreenSharedMem: Unable to create file mapping: %d, errno: %s\n", m_Fd,
                       strerror(m_Fd < 0 ? errno : EACCES));
        if (m_Fd >= 0)
            close(m_Fd);
        if (createdObject)
            shm_unlink(m_Name.c_str());
        m_Fd = -1;
        return false;
    }
    void* view = mmap(nullptr, m_MappingSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, 0);
    const KavriStr lockName = m_Name + ".lock";
    bool createdSemaphore = false;
    sem_t* semaphore = view != MAP_FAILED ? OpenSemaphore(lockName, m_IsCreator, createdSemaphore) : SEM_FAILED;
    if (view == MAP_FAILED || semaphore == SEM_FAILED)
    {
        printf_console("NScreenSharedMem: Unable to map view of file: %d, errno: %s\n", m_Fd, strerror(errno));
        if (view != MAP_FAILED)
            munmap(view, m_MappingSize);
        close(m_Fd);
        if (createdObject)
            shm_unlink(m_Name.c_str());
        m_Fd = -1;
        return false;
    }
    m_View = static_cast<uint8_t*>(view);
    m_Semaphore = semaphore;
    m_RemoveObject = m_IsCreator || createdObject;
    m_RemoveSemaphore = m_IsCreator || createdSemaphore;
    m_ShortBlockReported = false;
    return true;
}

void NScreenSharedMem::Close()
{
    if (!IsOpen())
        return;
    sem_close(static_cast<sem_t*>(m_Semaphore));
    munmap(m_View, m_MappingSize);
    close(m_Fd);
    // Each side removes the names it made: the peer's stay for the peer.
    if (m_RemoveObject)
        shm_unlink(m_Name.c_str());
    if (m_RemoveSemaphore)
        sem_unlink((m_Name + ".lock").c_str());
    m_Semaphore = nullptr;
    m_View = nullptr;
    m_Fd = -1;
    m_RemoveObject = false;
    m_RemoveSemaphore = false;
}

bool NScreenSharedMem::HasFullSize()
{
    struct stat info;
    if (IsOpen() && fstat(m_Fd, &info) == 0 && static_cast<size_t>(info.st_size) >= m_MappingSize)
        return true;
    if (!m_ShortBlockReported)
    {
        printf_console("NScreenSharedMem: the block \"%s\" is smaller than %zu bytes; its frames are skipped\n",
                       m_Name.c_str(), m_MappingSize);
        m_ShortBlockReported = true;
    }
    return false;
}

bool NScreenSharedMem::Lock()
{
    if (!IsOpen())
        return false;
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 2;
    while (sem_timedwait(static_cast<sem_t*>(m_Semaphore), &deadline) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void NScreenSharedMem::Unlock()
{
    if (IsOpen())
        sem_post(static_cast<sem_t*>(m_Semaphore));
}

// Reads and writes go through the descriptor, never the mapping: a peer may shrink the object at
// any moment, even while this side holds the lock, and touching a mapped page past the object's
// end raises SIGBUS, where a read there only comes up short and a write there grows the object
// back (to no harm: the peer owns its size).
int32_t NScreenSharedMem::Read(int offset) const
{
    int32_t value = 0;
    if (!ReadBytes(offset, &value, sizeof(value)))
        return 0;
    return value;
}

void NScreenSharedMem::Write(int offset, int32_t value) { WriteBytes(offset, &value, sizeof(value)); }

bool NScreenSharedMem::ReadBytes(size_t offset, void* data, size_t size) const
{
    if (!IsOpen() || offset > m_MappingSize || size > m_MappingSize - offset)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    while (size != 0)
    {
        const ssize_t done = pread(m_Fd, bytes, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false; // an error, or the end of a shrunk object
        bytes += done;
        offset += static_cast<size_t>(done);
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool NScreenSharedMem::WriteBytes(size_t offset, const void* data, size_t size)
{
    if (!IsOpen() || offset > m_MappingSize || size > m_MappingSize - offset)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size != 0)
    {
        const ssize_t done = pwrite(m_Fd, bytes, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        offset += static_cast<size_t>(done);
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool NScreenConnection::Open(int id)
{
    Close();
    if (id < 0)
        return false;
    m_Id = id;
    m_Memory = new NScreenSharedMem(KavriStr("KavriRemoteGameNScreen") + std::to_string(id).c_str(),
                                    kNScreenPixelAreaSize, false);
    if (!m_Memory->Open())
    {
        Close();
        return false;
    }
    return true;
}

void NScreenConnection::Close()
{
    m_Id = -1;
    delete m_Memory;
    m_Memory = nullptr;
}

void NScreenConnection::Update()
{
    if (!IsOpen())
        return;
    NScreenSharedMem& block = *m_Memory;
    ScreenManager& screen = GetScreenManager();
    const int width = screen.GetWidth();
    const int height = screen.GetHeight();
    if (!block.Lock())
        return;
    // A block the peer has cut short skips the frame (the exchange below would not fault on it,
    // but its fields would read as zero).
    if (!block.HasFullSize())
    {
        block.Unlock();
        return;
    }

    // The wanted size is clamped so that its image fits the pixel area.
    const int32_t maxPixels = kNScreenPixelAreaSize / 4;
    const int32_t wantedWidth = Clamp(block.Read(NScreenOffsets::kWantedWidth), 1, maxPixels);
    const int32_t wantedHeight = Clamp(block.Read(NScreenOffsets::kWantedHeight), 1, maxPixels / wantedWidth);
    if (width != wantedWidth || height != wantedHeight)
    {
        screen.SetResolutionImmediate(wantedWidth, wantedHeight, false, 0);
    }
    else if (IsGfxDevice() && width > 0 && height > 0 && static_cast<int64_t>(width) * height <= maxPixels)
    {
        // The image is read back into memory of our own and then written to the block, so a
        // block cut short meanwhile costs the frame, not the process.
        const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
        m_Frame.resize(4 * pixelCount);
        if (GetGfxDevice().CaptureScreenshot(0, 0, width, height, m_Frame.data()))
        {
            for (size_t i = 0; i < pixelCount; ++i)
                m_Frame[4 * i + 3] = 255;
            block.WriteBytes(NScreenOffsets::kPixels, m_Frame.data(), m_Frame.size());
        }
    }

    // Input: InputManager::SetKeyState for the mouse button event (state 0 pressed, 1 released;
    // key kNScreenFirstMouseButtonKey + the button, 0 to 6), then for each of the first
    // kNScreenMaxKeyEvents key events of type 4 (down) or 5 (up); then the mouse position, and its
    // delta since the previous frame, to the input manager.
    block.Write(NScreenOffsets::kKeyCount, 0);

    if (block.Read(NScreenOffsets::kResetRequest) != 0)
    {
        // Input: InputManager::ResetInput.
        block.Write(NScreenOffsets::kMouseButtonState, 2);
        block.Write(NScreenOffsets::kKeyCount, 0);
        block.Write(NScreenOffsets::kResetRequest, 0);
    }
    // GUI: the GUI's mouse buttons follow the input (GUIManager's mouse-button update).
    block.Unlock();
}
