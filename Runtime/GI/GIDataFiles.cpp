/*
 * Locates, loads, parses and writes precomputed GI files. A data hash and an extension become a
 * relative path, the file there is read whole into a byte buffer, and that buffer is handed to one
 * of two parsers. Both parsers, and both writers, pass through one shared grid reader and one
 * shared grid writer, so a layout change in one must be matched in the other. Nothing is kept
 * between calls.
 */
#include "Runtime/GI/GIDataFiles.h"
#include <cstring>
#include <limits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

namespace
{
constexpr size_t kGIGridHeaderSize = 8;

int32_t ReadLittleInt32(const uint8_t* at)
{
    // Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more never
    // shifts into an int's sign bit. Reading byte by byte also makes the result independent of the
    // host's byte order and of alignment.
    const uint32_t v = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    int32_t out;
    // Copying the bits keeps negative sizes visible: FF FF FF FF becomes -1, which ParseGrid
    // refuses.
    std::memcpy(&out, &v, 4);
    return out;
}

void PutLittleUInt32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A width x height grid of 32-bit values after its two sizes; zeroAllowed: either size may be 0
// (an empty grid).
bool ParseGrid(const char* kind, const uint8_t* bytes, size_t size, bool zeroAllowed, int32_t& width, int32_t& height,
               std::vector<uint32_t>& values, std::string& error)
{
    const std::string name = std::string("GI ") + kind + " file: ";
    if (bytes == nullptr || size < kGIGridHeaderSize)
        return error = name + std::to_string(size) + " bytes, too short for its size", false;
    const int32_t w = ReadLittleInt32(bytes), h = ReadLittleInt32(bytes + 4);
    const int32_t least = zeroAllowed ? 0 : 1;
    if (w < least || h < least)
        return error = name + "size " + std::to_string(w) + " x " + std::to_string(h) + " is negative" +
                       (zeroAllowed ? "" : " or empty"),
               false;
    // Both are non-negative int32 values, so their product fits 64 bits; the byte count is checked
    // against what is left of the file before anything is allocated.
    const uint64_t count = uint64_t(w) * uint64_t(h);
    const uint64_t available = uint64_t(size - kGIGridHeaderSize);
    // The match must be exact. A 2 x 3 grid needs 24 bytes after the header: with 23, 6 > 23 / 4 =
    // 5 fails, and with 25 the second test fails because 24 != 25.
    if (count > available / 4 || count * 4 != available)
        return error = name + std::to_string(size) + " bytes, but " + std::to_string(w) + " x " + std::to_string(h) +
                       " values need " + std::to_string(kGIGridHeaderSize) + " + 4 x " + std::to_string(count),
               false;
    std::vector<uint32_t> read(static_cast<size_t>(count));
    for (size_t i = 0; i < read.size(); ++i)
        read[i] = uint32_t(ReadLittleInt32(bytes + kGIGridHeaderSize + 4 * i));
    width = w;
    height = h;
    values = std::move(read);
    return true;
}

// The sizes are written as given and not compared with values.size(); the caller keeps width x
// height equal to it, or ParseGrid will refuse the result.
std::vector<uint8_t> WriteGrid(int32_t width, int32_t height, const std::vector<uint32_t>& values)
{
    std::vector<uint8_t> out;
    PutLittleUInt32(out, uint32_t(width));
    PutLittleUInt32(out, uint32_t(height));
    for (const uint32_t v : values)
        PutLittleUInt32(out, v);
    return out;
}
} // namespace

KavriStr GetGIDataFilePath(const Hash128& hash, const KavriStr& extension)
{
    const KavriStr digits = Hash128ToString(hash);
    return digits.substr(0, 2) + "/" + digits + "." + extension;
}

KavriStr GetGIPlatformExtension(const char* extension)
{
    return AppendPathNameExtension(extension, kGIPrecomputePlatform);
}

bool ReadGIDataFile(const KavriStr& directory, const KavriStr& relativePath, std::vector<uint8_t>& bytes)
{
    const KavriStr joined = AppendPathName(directory, relativePath);
    const KavriStr full = IsDirectoryCreated(directory) ? joined : PathToAbsolute(joined);
    File file;
    bool read = false;
    if (file.Open(full, kReadPermission))
    {
        const uint64_t length = file.GetFileLength();
        // The limit keeps the cast to size_t from truncating where size_t is narrower than 64
        // bits.
        if (length <= uint64_t(std::numeric_limits<size_t>::max() / 2))
        {
            bytes.resize(size_t(length));
            // A short read counts as a failure. The buffer has been resized by then, so callers
            // must go by the return value and not by its contents.
            read = file.ReadAt(0, bytes.data(), bytes.size()) == bytes.size();
        }
        file.Close();
    }
    if (!read)
        ErrorString(Format("Failed opening GI file: '%s'.\n", relativePath.c_str()));
    return read;
}

bool ParseDirectionalityTexture(const uint8_t* bytes, size_t size, GIDirectionalityTexture& out, std::string& error)
{
    return ParseGrid("directionality", bytes, size, false, out.width, out.height, out.texels, error);
}

bool ParseEcmData(const uint8_t* bytes, size_t size, GIEcmData& out, std::string& error)
{
    return ParseGrid("ecm", bytes, size, true, out.width, out.height, out.values, error);
}

std::vector<uint8_t> WriteDirectionalityTexture(const GIDirectionalityTexture& texture)
{
    return WriteGrid(texture.width, texture.height, texture.texels);
}

std::vector<uint8_t> WriteEcmData(const GIEcmData& data) { return WriteGrid(data.width, data.height, data.values); }
