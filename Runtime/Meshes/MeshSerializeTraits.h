#pragma once
// The stored form of two value types the mesh records use: a channel descriptor ("ChannelInfo",
// four UInt8 fields) and a 4x4 matrix ("Matrix4x4f", sixteen floats "e00" .. "e33", eRC being
// row R and column C, so the stored order is not the column-major memory order).
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

template<> struct SerializeTraits<ChannelInfo>
{
    typedef ChannelInfo value_type;
    static const char* GetTypeString(const void* = nullptr) { return "ChannelInfo"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr size_t MinimumStoredSize() { return sizeof(ChannelInfo); }
    template<class TransferFunction> static void Transfer(ChannelInfo& data, TransferFunction& transfer);
};

template<> struct SerializeTraits<Matrix4x4f>
{
    typedef Matrix4x4f value_type;
    static const char* GetTypeString(const void* = nullptr) { return "Matrix4x4f"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 64; }
    template<class TransferFunction> static void Transfer(Matrix4x4f& data, TransferFunction& transfer);
};
