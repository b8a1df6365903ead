/*
 * Hands out block decoders through one replaceable factory, held atomically so that it may be
 * installed and called on different threads.
 */
#include "Runtime/SerializationTransfer/FileSystem/BlockDecompressor.h"

#include <atomic>

namespace
{
// The file layer owns no codec.
BlockDecompressor* NoDecompressor(uint32_t) { return nullptr; }

std::atomic<BlockDecompressorFactory> s_Factory{&NoDecompressor};
}

void SetBlockDecompressorFactory(BlockDecompressorFactory factory)
{
    s_Factory.store(factory != nullptr ? factory : &NoDecompressor, std::memory_order_release);
}

BlockDecompressor* CreateBlockDecompressor(uint32_t compressionType)
{
    // Types from 5 up are turned away here, so a factory is called with 0 to 4 only.
    if (compressionType >= kArchiveCompressionTypeCount)
        return nullptr;
    return s_Factory.load(std::memory_order_acquire)(compressionType);
}
