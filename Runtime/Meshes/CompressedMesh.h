#pragma once
// The quantised form of a mesh: bit-packed arrays of floats over a range and of unsigned
// integers (items least significant bit first, possibly straddling bytes), unit quaternions
// in 32 bits, and the compressed mesh record built from them.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"

class Mesh;

struct PackedBitVectorFloat
{
    uint32_t numItems = 0;
    float range = 0.0f;
    float start = 0.0f;
    dynamic_array<uint8_t> data;
    uint8_t bitSize = 0;

    // Items are read as chunks of itemsPerChunk floats, chunk c at data + c * chunkStride bytes.
    // With adaptBitSize the bit size grows by ceil(log2(range)) (and may reach 0).
    void PackFloats(const float* values, int itemsPerChunk, size_t chunkStride, size_t chunkCount, int bitSize,
                    bool adaptBitSize);
    // chunkCount -1: every item from firstItem on. False when the requested items are not all
    // stored (nothing written past what is stored).
    bool UnpackFloats(float* destination, int itemsPerChunk, size_t chunkStride, size_t firstItem,
                      long chunkCount) const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct PackedBitVectorInt
{
    uint32_t numItems = 0;
    dynamic_array<uint8_t> data;
    uint8_t bitSize = 0;

    void PackInts(const uint32_t* values, size_t count);
    void PackInts(const uint16_t* values, size_t count);
    // False when the stored bytes do not hold numItems items of bitSize bits.
    bool UnpackInts(uint32_t* destination) const;
    bool UnpackInts(uint16_t* destination) const;
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Unit quaternions (x, y, z, w): a 3-bit header naming the largest component and its sign, the
// other three in 9, 10 and 10 bits.
struct PackedBitVectorQuat
{
    uint32_t numItems = 0;
    dynamic_array<uint8_t> data;

    void PackQuats(const float* quaternions, size_t count);
    bool UnpackQuats(float* quaternions) const;
};

// Bit sizes of (vertices, normals and tangents, texture coordinates, colours) for a
// compression level 0..3; -1 means uncompressed.
void GetMeshCompressionBits(int level, int bits[4]);

struct CompressedMesh
{
    PackedBitVectorFloat vertices;
    PackedBitVectorFloat uv;
    PackedBitVectorFloat normals;
    PackedBitVectorFloat tangents;
    PackedBitVectorInt weights;
    PackedBitVectorInt normalSigns;
    PackedBitVectorInt tangentSigns;
    PackedBitVectorFloat floatColors;
    PackedBitVectorInt boneIndices;
    PackedBitVectorInt triangles;
    uint32_t uvInfo = 0;

    void Compress(Mesh& mesh, int compressionLevel);
    // False with "Corrupt compressed mesh" logged when the arrays do not agree; the mesh then
    // keeps what it had.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
