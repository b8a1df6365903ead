/*
 * Keeps one decode-only context per footprint and lends it to one caller at a time. A lease finds
 * or adds the map entry under the map's lock, then waits for the entry's own lock and builds the
 * context if there is none yet.
 */
#include "External/ASTC/ASTCContext.h"
#include <map>
#include <utility>

namespace ASTC
{
namespace
{
struct CachedContext
{
    std::mutex use;
    ContextHandle context;
};

struct DecodeContextCache
{
    std::mutex entries;
    std::map<std::pair<int, int>, std::unique_ptr<CachedContext>> byFootprint;
};

DecodeContextCache& Cache()
{
    static DecodeContextCache cache;
    return cache;
}
} // namespace

DecodeContextLease::DecodeContextLease(int blockWidth, int blockHeight, std::string& error)
{
    DecodeContextCache& cache = Cache();
    CachedContext* entry = nullptr;
    {
        std::lock_guard<std::mutex> guard(cache.entries);
        std::unique_ptr<CachedContext>& slot = cache.byFootprint[{blockWidth, blockHeight}];
        if (!slot)
            slot = std::make_unique<CachedContext>();
        entry = slot.get();
    }
    // Taken after the map's lock is released, so a slow build or decode holds up only its own
    // footprint. The entry stays valid because entries are never erased.
    m_Lock = std::unique_lock<std::mutex>(entry->use);
    // A footprint the library refused is asked again next time: the message is the caller's.
    if (!entry->context)
        entry->context = MakeContext(blockWidth, blockHeight, true, error);
    m_Context = entry->context.get();
}

DecodeContextLease::~DecodeContextLease()
{
    // The destructor body runs before m_Lock is destroyed, so the reset finishes before another
    // lease can enter.
    if (m_Context != nullptr)
        astcenc_decompress_reset(m_Context);
}
} // namespace ASTC
