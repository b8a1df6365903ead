/*
 * Links the side that reports mouse movement with the window procedure that reads it: a record is
 * stored under a new handle, and the handle is later exchanged for a copy of the record. One mutex
 * guards the window list and the record ring, so the two sides may run on different threads.
 */
#include "External/Win32/RawInput.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
const size_t kRawSlotCount = 256;

struct RawInputStore
{
    std::mutex lock;
    std::vector<HWND> mouseWindows;
    RAWINPUT records[kRawSlotCount] = {};
    HRAWINPUT handles[kRawSlotCount] = {}; // the handle each slot holds now (0: none)
    // Starts at 1 because 0 marks an empty slot.
    HRAWINPUT next = 1;
};

RawInputStore& RawStore()
{
    static RawInputStore s_Store;
    return s_Store;
}

bool IsMouse(const RAWINPUTDEVICE& device) { return device.usUsagePage == 1 && device.usUsage == 2; }
} // namespace

bool RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count)
{
    if (devices == nullptr)
        return false;
    RawInputStore& store = RawStore();
    std::lock_guard<std::mutex> guard(store.lock);
    for (UINT i = 0; i < count; ++i)
    {
        if (!IsMouse(devices[i]))
            continue;
        auto& windows = store.mouseWindows;
        // Removing first keeps a window listed once however often it registers, so a single
        // RIDEV_REMOVE is enough.
        windows.erase(std::remove(windows.begin(), windows.end(), devices[i].hwndTarget), windows.end());
        if ((devices[i].dwFlags & RIDEV_REMOVE) == 0)
            windows.push_back(devices[i].hwndTarget);
    }
    return true;
}

bool IsRawMouseInputRegistered(HWND window)
{
    RawInputStore& store = RawStore();
    std::lock_guard<std::mutex> guard(store.lock);
    return std::find(store.mouseWindows.begin(), store.mouseWindows.end(), window) != store.mouseWindows.end();
}

HRAWINPUT StoreRawInput(const RAWINPUT& data)
{
    RawInputStore& store = RawStore();
    std::lock_guard<std::mutex> guard(store.lock);
    const HRAWINPUT handle = store.next++;
    // Handle 257 lands in slot 1 and overwrites the record of handle 1.
    store.records[handle % kRawSlotCount] = data;
    store.handles[handle % kRawSlotCount] = handle;
    return handle;
}

bool GetRawInputData(HRAWINPUT handle, RAWINPUT& data)
{
    RawInputStore& store = RawStore();
    std::lock_guard<std::mutex> guard(store.lock);
    // Slot 0 holds 0 until handle 256 is stored, so without the first test handle 0 would match an
    // empty record.
    if (handle == 0 || store.handles[handle % kRawSlotCount] != handle)
        return false;
    data = store.records[handle % kRawSlotCount];
    return true;
}
