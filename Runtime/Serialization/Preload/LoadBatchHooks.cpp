/*
 * Keeps one copied table of callbacks and forwards the batch calls to it, treating a missing table
 * or a null entry as no work to wait for.
 */
#include "Runtime/Serialization/Preload/LoadBatchHooks.h"

#include <atomic>

namespace
{
// The table is copied into fixed storage; the flag publishes it to the loading thread.
LoadBatchHooks s_Hooks{};
std::atomic<bool> s_Installed{false};
} // namespace

void SetLoadBatchHooks(const LoadBatchHooks* hooks)
{
    s_Installed.store(false, std::memory_order_release);
    s_Hooks = hooks != nullptr ? *hooks : LoadBatchHooks{};
    if (hooks != nullptr)
        s_Installed.store(true, std::memory_order_release);
}

void BeginLoadBatch()
{
    if (s_Installed.load(std::memory_order_acquire) && s_Hooks.beginBatch != nullptr)
        s_Hooks.beginBatch();
}

void UpdateLoadBatchWhileNotDone(bool stopping)
{
    // The done check comes last, and a table without isBatchDone counts as done, so its update is
    // not called.
    if (s_Installed.load(std::memory_order_acquire) && s_Hooks.updateWhileLoading != nullptr && !IsLoadBatchDone())
        s_Hooks.updateWhileLoading(stopping);
}

bool IsLoadBatchDone()
{
    return !s_Installed.load(std::memory_order_acquire) || s_Hooks.isBatchDone == nullptr || s_Hooks.isBatchDone();
}
