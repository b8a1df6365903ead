#pragma once
// Transfers of the math value types, the colour gradient and BitField. These types live below
// serialization and carry no transfer bodies of their own; their stored forms are fixed here:
//
//   Vector2f   "Vector2f"     x, y                        node flag kMetaCompactVector
//   Vector3f   "Vector3f"     x, y, z                     node flag kMetaCompactVector
//   Vector4f   "Vector4f"     x, y, z, w                  node flag kMetaCompactVector
//   Quaternionf"Quaternionf"  x, y, z, w                  node flag kMetaCompactVector
//   ColorRGBAf "ColorRGBA"    r, g, b, a                  node flag kMetaCompactVector
//   Rectf      "Rectf"        x, y, width, height         version 2
//   AABB       "AABB"         m_Center, m_Extent (Vector3f)
//   Hash128    "Hash128"      bytes[0] .. bytes[15] (UInt8)
//   ColorRGBA32"ColorRGBA"    rgba ("unsigned int", kMetaInnerField), version 2
//   BitField   "BitField"     m_Bits ("unsigned int", kMetaBitField | kMetaInnerField), version 2
//   GradientNEW"GradientNEW"  key0..key7 (ColorRGBA32), ctime0..ctime7, atime0..atime7 (UInt16),
//                             m_NumColorKeys, m_NumAlphaKeys (UInt8), then padding: 68 bytes
// Every member of the float types is a "float"; there is no padding inside them.
#include <cstdint>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SwapEndianBytes.h"

// Value types whose stored bytes are their memory bytes: arrays of them are block-copied by
// the native streamed kinds.
template<class T> struct SerializeTraitsForPlainValue
{
    typedef T value_type;
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr size_t MinimumStoredSize() { return sizeof(T); }
};

template<> struct SerializeTraits<Vector2f> : SerializeTraitsForPlainValue<Vector2f>
{
    static const char* GetTypeString(const void* = nullptr) { return "Vector2f"; }
    template<class TransferFunction> static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaCompactVector);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template<> struct SerializeTraits<Vector3f> : SerializeTraitsForPlainValue<Vector3f>
{
    static const char* GetTypeString(const void* = nullptr) { return "Vector3f"; }
    template<class TransferFunction> static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaCompactVector);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template<> struct SerializeTraits<Vector4f> : SerializeTraitsForPlainValue<Vector4f>
{
    static const char* GetTypeString(const void* = nullptr) { return "Vector4f"; }
    template<class TransferFunction> static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaCompactVector);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<> struct SerializeTraits<Quaternionf> : SerializeTraitsForPlainValue<Quaternionf>
{
    static const char* GetTypeString(const void* = nullptr) { return "Quaternionf"; }
    template<class TransferFunction> static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaCompactVector);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<> struct SerializeTraits<ColorRGBAf> : SerializeTraitsForPlainValue<ColorRGBAf>
{
    static const char* GetTypeString(const void* = nullptr) { return "ColorRGBA"; }
    template<class TransferFunction> static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaCompactVector);
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

template<> struct SerializeTraits<RectT<float>> : SerializeTraitsForPlainValue<RectT<float>>
{
    static const char* GetTypeString(const void* = nullptr) { return "Rectf"; }
    template<class TransferFunction> static void Transfer(RectT<float>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template<> struct SerializeTraits<AABB> : SerializeTraitsForPlainValue<AABB>
{
    static const char* GetTypeString(const void* = nullptr) { return "AABB"; }
    template<class TransferFunction> static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

template<> struct SerializeTraits<Hash128> : SerializeTraitsForPlainValue<Hash128>
{
    static const char* GetTypeString(const void* = nullptr) { return "Hash128"; }
    template<class TransferFunction> static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.hashData.bytes[i], kNames[i]);
    }
};

// The packed colour's "rgba" word holds r, g, b, a in memory order in files of either byte
// order: kinds that swap scalars get the word pre-swapped, so their own swap restores it.
template<> struct SerializeTraits<ColorRGBA32> : SerializeTraitsForPlainValue<ColorRGBA32>
{
    static const char* GetTypeString(const void* = nullptr) { return "ColorRGBA"; }
    template<class TransferFunction> static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t word = data.GetUInt32();
        const bool swap = transfer.ConvertEndianess();
        if (swap)
            word = SwapEndianBytes32(word);
        transfer.Transfer(word, "rgba", kMetaInnerField);
        if (swap)
            word = SwapEndianBytes32(word);
        data = ColorRGBA32::FromUInt32(word);
    }
};

template<> struct SerializeTraits<BitField> : SerializeTraitsForPlainValue<BitField>
{
    static const char* GetTypeString(const void* = nullptr) { return "BitField"; }
    template<class TransferFunction> static void Transfer(BitField& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.m_Bits, "m_Bits", kMetaBitField | kMetaInnerField);
        // The first layout kept 16 layers; its "all layers" bit stands for the upper ones too.
        if (transfer.IsOldVersion(1) && (data.m_Bits & 0x20u) != 0)
            data.m_Bits |= 0xFFFF0000u;
    }
};

template<> struct SerializeTraits<GradientNEW>
{
    typedef GradientNEW value_type;
    static const char* GetTypeString(const void* = nullptr) { return "GradientNEW"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    // 66 bytes in memory, 68 stored, and the counts need checking after every read.
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 68; }

    template<class TransferFunction> static void Transfer(GradientNEW& data, TransferFunction& transfer)
    {
        static const char* const kKeyNames[GradientNEW::kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                                     "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[GradientNEW::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                           "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[GradientNEW::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                           "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
            transfer.Transfer(data.m_Keys[i], kKeyNames[i]);
        for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
            transfer.Transfer(data.m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
            transfer.Transfer(data.m_AlphaTimes[i], kAlphaTimeNames[i]);
        transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        // Stored counts are unchecked: keep them within the key arrays and at least 2.
        if (transfer.IsReading())
            data.ValidateKeyCounts();
    }
};

static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16, "plain float vectors");
static_assert(sizeof(Quaternionf) == 16 && sizeof(ColorRGBAf) == 16 && sizeof(RectT<float>) == 16,
              "plain float records");
static_assert(sizeof(AABB) == 24 && sizeof(Hash128) == 16 && sizeof(BitField) == 4, "plain records");
