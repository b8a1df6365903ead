/*
 * Keeps batches of touch points under numbered handles, so that a message can carry just a handle:
 * StoreTouchInputs copies a batch in, GetTouchInputInfo copies it out without releasing it, and
 * CloseTouchInputHandle drops it, all under one lock.
 */
#include "External/Win32/Touch.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace
{
const size_t kMaxHandles = 256;

struct TouchStore
{
    std::mutex lock;
    std::map<HTOUCHINPUT, std::vector<TOUCHINPUT>> points;
    HTOUCHINPUT next = 1;
};

TouchStore& Store()
{
    static TouchStore s_Store;
    return s_Store;
}
} // namespace

HTOUCHINPUT StoreTouchInputs(const TOUCHINPUT* points, UINT count)
{
    TouchStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    // Handles count up from 1, so the map's first entry is the oldest. It makes room for the new
    // one; reading it later answers false.
    if (store.points.size() >= kMaxHandles)
        store.points.erase(store.points.begin());
    const HTOUCHINPUT handle = store.next++;
    store.points[handle].assign(points, points + count);
    return handle;
}

bool GetTouchInputInfo(HTOUCHINPUT handle, UINT count, TOUCHINPUT* points)
{
    TouchStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    const auto found = store.points.find(handle);
    if (found == store.points.end())
        return false;
    const size_t copied = std::min<size_t>(count, found->second.size());
    std::copy_n(found->second.begin(), copied, points);
    return true;
}

void CloseTouchInputHandle(HTOUCHINPUT handle)
{
    TouchStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.points.erase(handle);
}
