#pragma once
// The NScreen remote screen: with the option "nscreenid <id>", another local process acts as the
// player's screen and input. Every frame the player copies its rendered image into a shared
// memory block and takes the mouse and keyboard events the other process wrote there; the other
// process also chooses the resolution.
//
// The block is the POSIX shared memory object "/KavriRemoteGameNScreen<id>" of 304 + 3686400
// bytes (32-bit little-endian integers):
//     0 wanted width, 4 wanted height, 8 unused, 12 input reset request, 16 mouse x, 20 mouse y,
//     24 mouse button index, 28 mouse button state (0 pressed, 1 released, other: no event),
//     32 key event count (at most 32), 36 key codes[32], 164 key event types[32] (4 down, 5 up),
//     292 unused here (the lock is a named semaphore), 296 unused, 304 RGBA32 pixels (rows from
//     the bottom, room for 1280 x 720).
// The named semaphore "/KavriRemoteGameNScreen<id>.lock" (initial value 1) guards the block for
// one frame's exchange. The peer makes both; a player that finds them missing makes them itself
// and removes them when it closes, so no run leaves them behind. Both are created for the user
// only (0600); an existing object owned by
// another user, or open to others, is refused. Values read from the block are clamped to the
// block's sizes before use: the key count to 32, the wanted size so its image fits the pixels.
// The player's side reads and writes the block through its descriptor, never through a mapping:
// the peer may shrink the object at any moment, with or without the lock.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

enum
{
    kNScreenHeaderSize = 304,
    kNScreenPixelAreaSize = 3686400, // 1280 x 720 x 4
    kNScreenMaxKeyEvents = 32
};

namespace NScreenOffsets
{
enum
{
    kWantedWidth = 0,
    kWantedHeight = 4,
    kResetRequest = 12,
    kMouseX = 16,
    kMouseY = 20,
    kMouseButton = 24,
    kMouseButtonState = 28,
    kKeyCount = 32,
    kKeyCodes = 36,
    kKeyTypes = 164,
    kPixels = kNScreenHeaderSize
};
}

class NScreenSharedMem
{
public:
    // name: "KavriRemoteGameNScreen" + the id; isCreator: the other process's side.
    NScreenSharedMem(const KavriStr& name, size_t pixelAreaSize, bool isCreator);
    ~NScreenSharedMem(); // closes
    NScreenSharedMem(const NScreenSharedMem&) = delete;
    NScreenSharedMem& operator=(const NScreenSharedMem&) = delete;

    // Opens the block and the semaphore: the creator (the peer's side) creates them as needed;
    // the other side opens the peer's and creates only what is missing. False, with one console
    // line ("NScreenSharedMem: Unable to create file mapping: ..." or "... map view of file:
    // ..."), when either cannot be had.
    bool Open();
    // Unmaps and closes; the names this side created are removed (the creator's always), those
    // the peer made stay.
    void Close();
    // Whether the block still has its full size (the peer may shrink it). Says once on the
    // console when it is short.
    bool HasFullSize();
    bool IsOpen() const { return m_View != nullptr; }

    // False when the lock could not be taken within two seconds (a peer that died holding it
    // must not freeze the game).
    bool Lock();
    void Unlock();

    // The mapping, for the peer's side, which owns the block's size. The player's side never
    // touches it: the peer may shrink the object at any moment (even while the lock is held),
    // and a mapped page past the object's end faults.
    uint8_t* GetView() const { return m_View; }
    uint8_t* GetPixels() const { return m_View != nullptr ? m_View + kNScreenHeaderSize : nullptr; }
    size_t GetMappingSize() const { return m_MappingSize; }

    // A field through the descriptor: 0 when the object ends before it.
    int32_t Read(int offset) const;
    void Write(int offset, int32_t value);
    // Bytes through the descriptor, within the block's size; a read past the end of a shrunk
    // object fails (false), a write there grows the object back.
    bool ReadBytes(size_t offset, void* data, size_t size) const;
    bool WriteBytes(size_t offset, const void* data, size_t size);

private:
    KavriStr m_Name;
    size_t m_MappingSize;
    bool m_IsCreator;
    int m_Fd = -1;
    uint8_t* m_View = nullptr;
    void* m_Semaphore = nullptr;    // sem_t*
    bool m_RemoveObject = false;    // this side made the block
    bool m_RemoveSemaphore = false; // this side made the semaphore
    bool m_ShortBlockReported = false;
};

// The first mouse button's key code; button i is this + i.
enum
{
    kNScreenFirstMouseButtonKey = 323
};

// One side's connection to the other process: the remote screen id (-1 while closed) and its
// block. The engine object NScreenBridge holds one.
class NScreenConnection
{
public:
    NScreenConnection() = default;
    ~NScreenConnection() { Close(); }
    NScreenConnection(const NScreenConnection&) = delete;
    NScreenConnection& operator=(const NScreenConnection&) = delete;

    // Opens the block "KavriRemoteGameNScreen<id>" made by the other process; false (one console
    // line) when it cannot be had, the connection then stays closed.
    bool Open(int id);
    void Close();
    bool IsOpen() const { return m_Id >= 0 && m_Memory != nullptr && m_Memory->IsOpen(); }
    // One frame's exchange with the other process, under the block's lock (nothing happens while
    // the block is shorter than its size, see HasFullSize): the wanted size (a
    // windowed switch of the screen manager, no image, when it differs from the screen's), else
    // the screen's pixels read back from the graphics device and made opaque; then the input
    // events are taken (the key count cleared; the input manager that would receive them is not
    // built yet) and a pending input reset is acknowledged.
    void Update();

private:
    int m_Id = -1;
    NScreenSharedMem* m_Memory = nullptr;
    std::vector<uint8_t> m_Frame; // the screen's image read back, before it goes to the block
};
