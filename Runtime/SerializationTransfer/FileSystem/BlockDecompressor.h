#pragma once
// The decoder seam of the archive reader: an archive stores its data in blocks, each with a
// compression type (0 stored as is, 1 LZMA, up to 4). The reader asks a factory once per type
// for a decoder and keeps what it gets for its lifetime.
//
// The file layer itself decodes nothing: its factory yields no decoder for any type, so only
// stored blocks (and blocks whose stored and decoded sizes are equal) can be read. The code
// that owns a codec (asset bundles) installs a factory of its own with
// SetBlockDecompressorFactory.
#include <cstddef>
#include <cstdint>

enum ArchiveCompressionType : uint32_t
{
    kArchiveCompressionNone = 0,
    kArchiveCompressionLZMA = 1,
    kArchiveCompressionTypeCount = 5 // types 0 to 4 have a decoder slot; higher ones never decode
};

class BlockDecompressor
{
public:
    // Opaque per-stream state of a streamed decode.
    typedef void* StreamState;

    virtual ~BlockDecompressor() {}

    // Decodes one whole block. `decodedSize` holds the room in `decoded` on entry and the
    // count produced on return.
    virtual bool DecompressBlock(const uint8_t* stored, size_t storedSize, uint8_t* decoded, size_t& decodedSize) = 0;

    // A decode that runs front to back over a block in pieces.
    virtual StreamState CreateStreamState() = 0;
    virtual void ReleaseStreamState(StreamState state) = 0;
    // Consumes up to `storedSize` bytes (the count taken comes back in it) and produces up to
    // `decodedSize` bytes (the count made comes back in it). `lastPiece` is set when `stored`
    // reaches the end of the block's stored bytes.
    virtual bool DecompressStreamPiece(StreamState state, const uint8_t* stored, size_t& storedSize, uint8_t* decoded,
                                       size_t& decodedSize, bool lastPiece) = 0;
};

// Returns a decoder for the compression type, or null for none. The decoder must be allocated
// with KAVRI_NEW(Type, kMemFile): its user destroys it with KAVRI_DELETE(decoder, kMemFile).
typedef BlockDecompressor* (*BlockDecompressorFactory)(uint32_t compressionType);

// The factory readers use from now on (null restores the built-in one, which yields none).
// Readers that already asked for a type keep what they were given.
void SetBlockDecompressorFactory(BlockDecompressorFactory factory);
// A decoder for the type from the current factory; null for none and for types above 4.
BlockDecompressor* CreateBlockDecompressor(uint32_t compressionType);
