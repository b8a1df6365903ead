#pragma once
// The threads the GI kit's update may solve on: a group of persistent threads the caller owns
// (the engine's worker threads), handed to the runtime (Runtime::SetThreadGroup). Without one the
// runtime starts its own threads for each update.
#include <functional>

namespace GIKit
{
class IThreadGroup
{
public:
    virtual ~IThreadGroup() = default;
    // At least 1.
    virtual int GetThreadCount() const = 0;
    // Runs task(i) on thread i of the group for every i from 0 to GetThreadCount() - 1 and returns
    // once every one has finished. Called from one thread at a time.
    virtual void RunOnAllThreads(const std::function<void(int)>& task) = 0;
};
} // namespace GIKit
