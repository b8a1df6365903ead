#pragma once
// How one argument of a listed device operation travels on the command stream
// (GfxDeviceOperations.inc): its bytes, and the argument the device receives on either side.
//
// Each argument kind ("wire") says:
//   Arg, Local     the parameter as GfxDevice declares it; the reader's copy of it
//   kSize, kAlign  its field in a record, packed to 4 bytes as every record on the stream (an
//                  address is an 8-byte field at 4-byte alignment); kSize 0: nothing in place
//   kRole          what else it asks of its operation (a data block, a trailing value)
//   Store, Load    the field's bytes
//   Real           the argument the real device receives when the client calls it directly
//                  (a proxy replaced by its real object)
//   Pass           the argument the worker passes from the reader's copy
// (Real and Pass may also take the device, for an argument that depends on it.)
// As an item of its own, an argument is its field rounded up to whole words, unless the kind
// has WriteItem and ReadItem. The kind follows from the type (GfxWireOf) unless the list names one.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/GfxDevice/DynamicBatchSources.h"
#include "Runtime/GfxDevice/threaded/GfxClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

enum GfxWireRole
{
    kGfxWirePlain = 0,
    kGfxWireBlock,         // a data block after the other items; the next argument counts its elements
    kGfxWireOptionalBlock, // the same, absent (with a count of 0) when the data is null
    kGfxWireUploadFlags,   // a word whose bit 0 asks for the block's pointer form
    kGfxWireTrailing,      // a value written after the other items (WriteTrailing, ReadTrailing)
    kGfxWireSpan,          // an array counted by the next argument, one item after its count
    kGfxWireElements,      // the same, each element an item of its own
    kGfxWireCount,         // the element count of the Each arguments that follow it
    kGfxWireEach           // an array its Count counts, written element by element with the others
};

// The defaults: the field holds the value's bytes; the argument reaches either side as it is.
template<class A, class L = std::remove_cvref_t<A>> struct GfxWireValue
{
    using Arg = A;
    using Local = L;
    static constexpr size_t kSize = sizeof(L), kAlign = alignof(L) < 4 ? alignof(L) : 4;
    static constexpr GfxWireRole kRole = kGfxWirePlain;
    static void Store(uint8_t* field, const L& value)
    {
        static_assert(std::is_trivially_copyable_v<L>, "a value that travels as its bytes");
        memcpy(field, static_cast<const void*>(&value), sizeof(L));
    }
    static L Load(const uint8_t* field)
    {
        L value;
        memcpy(static_cast<void*>(&value), field, sizeof(L));
        return value;
    }
    static A Real(A value) { return value; }
    static const L& Pass(const L& local) { return local; }
};

// Integers, enumerations and floats: one word (size_t travels as 32 bits).
template<class T> struct GfxWireWord : GfxWireValue<T>
{
    using Stored = std::conditional_t<sizeof(T) == 4, T, uint32_t>;
    static constexpr size_t kSize = 4, kAlign = 4;
    static void Store(uint8_t* field, T value) { GfxWireValue<Stored>::Store(field, Stored(value)); }
    static T Load(const uint8_t* field) { return T(GfxWireValue<Stored>::Load(field)); }
};

// A bool: one byte in a record; as an item a flag (0 or 1, any non-zero word reads true), or
// with ByteWord a byte word (the reader looks at the low byte alone).
struct GfxWireBool : GfxWireValue<bool>
{
    static void Store(uint8_t* field, bool value) { *field = value ? 1 : 0; }
    static bool Load(const uint8_t* field) { return *field != 0; }
    static void WriteItem(ThreadedStreamBuffer& stream, bool value) { WriteGfxFlag(stream, value); }
    static bool ReadItem(ThreadedStreamBuffer& stream) { return ReadGfxFlag(stream); }
};
template<class T> struct GfxWireByteWord : GfxWireBool
{
    static void WriteItem(ThreadedStreamBuffer& stream, bool value) { WriteGfxByteWord(stream, value ? 1 : 0); }
    static bool ReadItem(ThreadedStreamBuffer& stream) { return ReadGfxByteWord(stream) != 0; }
};

template<class T> struct GfxWireUploadFlags : GfxWireWord<T>
{
    static constexpr GfxWireRole kRole = kGfxWireUploadFlags;
};

// An address: the caller's data or object, used as it is on the other side.
template<class P> struct GfxWireAddress : GfxWireValue<P>
{
    static constexpr size_t kSize = kGfxPointerItemSize, kAlign = 4;
    static void Store(uint8_t* field, P value)
    {
        GfxWireValue<uint64_t>::Store(field, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value)));
    }
    static P Load(const uint8_t* field)
    {
        return reinterpret_cast<P>(static_cast<uintptr_t>(GfxWireValue<uint64_t>::Load(field)));
    }
};

// A proxy the client handed out: its address travels, the device receives its real object.
template<class P> struct GfxWireProxy : GfxWireAddress<P>
{
    static P Load(const uint8_t* field) { return RealOf(GfxWireAddress<P>::Load(field)); }
    static P Real(P value) { return RealOf(value); }
};

// A render-surface handle (by value or by reference): its proxy's address travels, the device
// receives the real surface's handle (on the client's direct path a copy the reference binds to).
template<class T> struct GfxLvalue
{
    T value;
    operator T&() { return value; }
};
template<class H> struct GfxWireSurface : GfxWireProxy<RenderSurfaceBase*>
{
    using Arg = H;
    using Local = RenderSurfaceHandle;
    static void Store(uint8_t* field, const RenderSurfaceHandle& value)
    {
        GfxWireProxy<RenderSurfaceBase*>::Store(field, value.object);
    }
    static RenderSurfaceHandle Load(const uint8_t* field)
    {
        return RenderSurfaceHandle(GfxWireProxy<RenderSurfaceBase*>::Load(field));
    }
    static GfxLvalue<RenderSurfaceHandle> Real(const RenderSurfaceHandle& value) { return {RealOf(value)}; }
    static RenderSurfaceHandle& Pass(RenderSurfaceHandle& local) { return local; }
};

// An object the caller passes by reference and keeps while it waits: its address travels.
template<class T> struct GfxWireObject : GfxWireAddress<T*>
{
    using Arg = T&;
    static T& Real(T& value) { return value; }
    static T& Pass(T* local) { return *local; }
    static void Store(uint8_t* field, T& value) { GfxWireAddress<T*>::Store(field, &value); }
};

// A mesh's vertex data: its address and three words, 20 bytes.
struct GfxWireVertexData : GfxWireValue<const VertexBufferData&>
{
    static constexpr size_t kSize = kGfxPointerItemSize + 12;
    static void Store(uint8_t* field, const VertexBufferData& value)
    {
        GfxWireAddress<const uint8_t*>::Store(field, value.data);
        const uint32_t words[3] = {value.channelMask, value.stride, value.vertexCount};
        memcpy(field + kGfxPointerItemSize, words, sizeof(words));
    }
    static VertexBufferData Load(const uint8_t* field)
    {
        VertexBufferData value;
        value.data = GfxWireAddress<const uint8_t*>::Load(field);
        uint32_t words[3];
        memcpy(words, field + kGfxPointerItemSize, sizeof(words));
        value.channelMask = words[0];
        value.stride = words[1];
        value.vertexCount = words[2];
        return value;
    }
};

// A render-target setup: one record of its surfaces' proxy addresses and its values. The device
// receives the real surfaces, and its back buffer's wherever a target within the count has none.
#pragma pack(push, 4)
struct GfxRenderTargetRecord
{
    uint64_t color[kMaxSupportedRenderTargets];
    uint64_t depth;
    int32_t colorCount, mipLevel, cubemapFace;
    uint32_t flags;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets], colorStoreAction[kMaxSupportedRenderTargets];
    uint8_t depthLoadAction, depthStoreAction, unused[2];
};
#pragma pack(pop)
static_assert(sizeof(GfxRenderTargetRecord) == 108, "nine addresses, four words and 20 bytes");
struct GfxWireRenderTargets : GfxWireValue<const GfxRenderTargetSetup&>
{
    // The values the setup and its record share.
    template<class To, class From> static void CopyValues(To& to, const From& from)
    {
        to.colorCount = from.colorCount;
        to.mipLevel = from.mipLevel;
        to.cubemapFace = from.cubemapFace;
        to.flags = from.flags;
        memcpy(to.colorLoadAction, from.colorLoadAction, sizeof(to.colorLoadAction));
        memcpy(to.colorStoreAction, from.colorStoreAction, sizeof(to.colorStoreAction));
        to.depthLoadAction = from.depthLoadAction;
        to.depthStoreAction = from.depthStoreAction;
    }
    static constexpr size_t kSize = sizeof(GfxRenderTargetRecord);
    static void Store(uint8_t* field, const GfxRenderTargetSetup& setup)
    {
        GfxRenderTargetRecord record{};
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            record.color[i] = reinterpret_cast<uintptr_t>(setup.color[i].object);
        record.depth = reinterpret_cast<uintptr_t>(setup.depth.object);
        CopyValues(record, setup);
        GfxWireValue<GfxRenderTargetRecord>::Store(field, record);
    }
    static GfxRenderTargetSetup Load(const uint8_t* field)
    {
        const GfxRenderTargetRecord record = GfxWireValue<GfxRenderTargetRecord>::Load(field);
        GfxRenderTargetSetup setup;
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            setup.color[i] = RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(uintptr_t(record.color[i])));
        setup.depth = RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(uintptr_t(record.depth)));
        CopyValues(setup, record);
        return setup;
    }
    static GfxRenderTargetSetup Real(const GfxRenderTargetSetup& setup, GfxDevice& device)
    {
        return RealRenderTargets(setup, device);
    }
    static GfxRenderTargetSetup Pass(const GfxRenderTargetSetup& local, GfxDevice& device)
    {
        return RealRenderTargets(local, device);
    }
};

// A vertex stream: its buffer's proxy address and its stride, 12 bytes.
struct GfxWireStreamSource : GfxWireValue<const VertexStreamSource&>
{
    static constexpr size_t kSize = kGfxPointerItemSize + 4;
    static void Store(uint8_t* field, const VertexStreamSource& value)
    {
        GfxWireAddress<VertexBuffer*>::Store(field, value.buffer);
        GfxWireValue<uint32_t>::Store(field + kGfxPointerItemSize, value.stride);
    }
    static VertexStreamSource Load(const uint8_t* field)
    {
        return VertexStreamSource{GfxWireProxy<VertexBuffer*>::Load(field),
                                  GfxWireValue<uint32_t>::Load(field + kGfxPointerItemSize)};
    }
    static VertexStreamSource Real(const VertexStreamSource& value) { return {RealOf(value.buffer), value.stride}; }
};

// Four floats given as an array (a colour, an ambient term): 16 bytes in place.
struct GfxFloat4
{
    float values[4] = {};
};
template<class P> struct GfxWireFloat4 : GfxWireValue<const float*, GfxFloat4>
{
    static void Store(uint8_t* field, const float* value) { memcpy(field, value, sizeof(GfxFloat4)); }
    static const float* Pass(const GfxFloat4& local) { return local.values; }
};

// A pointer whose value may be absent: a presence byte in place, the value after the other
// items when present.
template<class T> struct GfxPresent
{
    bool present = false;
    T value{};
};
template<class P> using GfxPointee = std::remove_const_t<std::remove_pointer_t<P>>;
template<class P> struct GfxWireOptional : GfxWireValue<P, GfxPresent<GfxPointee<P>>>
{
    using Value = GfxPointee<P>;
    static constexpr size_t kSize = 1, kAlign = 1;
    static constexpr GfxWireRole kRole = kGfxWireTrailing;
    static void Store(uint8_t* field, P value) { *field = value != nullptr ? 1 : 0; }
    static GfxPresent<Value> Load(const uint8_t* field) { return GfxPresent<Value>{*field != 0}; }
    static void WriteTrailing(ThreadedStreamBuffer& stream, P value)
    {
        if (value != nullptr)
            WriteGfxValue(stream, *value);
    }
    static void ReadTrailing(ThreadedStreamBuffer& stream, GfxPresent<Value>& local)
    {
        if (local.present)
            local.value = ReadGfxValue<Value>(stream);
    }
    static P Pass(const GfxPresent<Value>& local) { return local.present ? &local.value : nullptr; }
};

// The data of a block: nothing in place; the block follows the other items (its form chosen by
// SelectGfxDataBlockForm on both sides) and the next argument counts its elements.
template<class P> struct GfxWireBlock : GfxWireValue<P>
{
    using Element =
        std::conditional_t<std::is_void_v<std::remove_pointer_t<P>>, const uint8_t, std::remove_pointer_t<P>>;
    static constexpr size_t kSize = 0, kAlign = 1;
    static constexpr GfxWireRole kRole = kGfxWireBlock;
    static void Store(uint8_t*, P) {}
    static P Load(const uint8_t*) { return nullptr; }
};
template<class P> struct GfxWireOptionalBlock : GfxWireBlock<P>
{
    static constexpr GfxWireRole kRole = kGfxWireOptionalBlock;
};

// A name: its length with the terminating zero as a word, then its characters as an item.
template<class P> struct GfxWireText : GfxWireValue<const char*>
{
    static void WriteItem(ThreadedStreamBuffer& stream, const char* name)
    {
        const size_t length = name ? strlen(name) : 0;
        WriteGfxWord(stream, uint32_t(length + 1));
        if (char* text = static_cast<char*>(WriteGfxItem(stream, length + 1)))
        {
            if (length)
                memcpy(text, name, length);
            text[length] = '\0';
        }
    }
    static const char* ReadItem(ThreadedStreamBuffer& stream)
    {
        const uint32_t length = ReadGfxWord(stream);
        return static_cast<const char*>(ReadGfxItem(stream, length));
    }
};

// A typed pointer with a RealOf of its own is a proxy (an opaque void* handle is one only
// where the list says Proxy).
template<class P> constexpr bool GfxIsProxyPointer()
{
    if constexpr (requires(P proxy) { RealOf(proxy); })
        return std::is_same_v<decltype(RealOf(std::declval<P>())), P> && !std::is_same_v<P, void*>;
    else
        return false;
}

template<class W> struct GfxWireIs
{
    using Type = W;
};

template<class T> auto GfxPickWire()
{
    using Bare = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Bare, bool>)
        return GfxWireIs<GfxWireBool>();
    else if constexpr (std::is_arithmetic_v<Bare> || std::is_enum_v<Bare>)
        return GfxWireIs<GfxWireWord<Bare>>();
    else if constexpr (std::is_same_v<Bare, RenderSurfaceHandle>)
        return GfxWireIs<GfxWireSurface<T>>();
    else if constexpr (std::is_same_v<T, const VertexBufferData&>)
        return GfxWireIs<GfxWireVertexData>();
    else if constexpr (std::is_same_v<T, const GfxRenderTargetSetup&>)
        return GfxWireIs<GfxWireRenderTargets>();
    else if constexpr (std::is_same_v<Bare, VertexStreamSource>)
        return GfxWireIs<GfxWireStreamSource>();
    else if constexpr (std::is_pointer_v<T>)
        return GfxWireIs<std::conditional_t<GfxIsProxyPointer<T>(), GfxWireProxy<T>, GfxWireAddress<T>>>();
    else if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>)
        return GfxWireIs<GfxWireObject<Bare>>();
    else
        return GfxWireIs<GfxWireValue<const Bare&>>();
}

template<class T> using GfxWireOf = typename decltype(GfxPickWire<T>())::Type;

// Arrays counted by the next argument: nothing in place; right after the count (the count's item,
// or the record that holds it) a span travels as one item aligned as its element type, and
// elements each as an item of their own (the reader keeps the first 16).
template<class P> struct GfxWireSpan : GfxWireValue<P>
{
    using Element = GfxPointee<P>;
    static constexpr size_t kSize = 0, kAlign = 1;
    static constexpr GfxWireRole kRole = kGfxWireSpan;
    static void Store(uint8_t*, P) {}
    static P Load(const uint8_t*) { return nullptr; }
    static void WriteArray(ThreadedStreamBuffer& stream, P data, size_t count)
    {
        WriteGfxItem(stream, data, sizeof(Element) * count, alignof(Element));
    }
    static void ReadArray(ThreadedStreamBuffer& stream, P& local, size_t count)
    {
        local = static_cast<P>(ReadGfxItem(stream, sizeof(Element) * count, alignof(Element)));
    }
};

// Arrays of up to 16 elements: the count as a word (larger counts are cut to 16), then for
// each element in turn the element of every Each array after the count, each as its own item.
enum
{
    kGfxMaxArrayElements = 16
};
template<class T> constexpr T GfxCutCount(T count)
{
    return count < T(kGfxMaxArrayElements) ? count : T(kGfxMaxArrayElements);
}
template<class T> struct GfxWireCount : GfxWireWord<T>
{
    static constexpr GfxWireRole kRole = kGfxWireCount;
    static T Cut(T count) { return GfxCutCount(count); }
};
template<class T> struct GfxArray
{
    T values[kGfxMaxArrayElements] = {};
    operator const T*() const { return values; }
};
template<class P> struct GfxWireEach : GfxWireValue<P, GfxArray<GfxPointee<P>>>
{
    using Element = GfxWireOf<GfxPointee<P>>;
    static constexpr size_t kSize = 0, kAlign = 1;
    static constexpr GfxWireRole kRole = kGfxWireEach;
    static void Store(uint8_t*, P) {}
    static GfxArray<GfxPointee<P>> Load(const uint8_t*) { return {}; }
    static P Pass(const GfxArray<GfxPointee<P>>& local) { return local.values; }
};

// Elements (see Span above): held as Each holds its arrays.
template<class P> struct GfxWireElements : GfxWireEach<P>
{
    using Element = typename GfxWireEach<P>::Element;
    static constexpr GfxWireRole kRole = kGfxWireElements;
    static void WriteArray(ThreadedStreamBuffer& stream, P data, size_t count)
    {
        for (size_t e = 0; e < count; ++e)
            if (void* field = WriteGfxItem(stream, Element::kSize))
                Element::Store(static_cast<uint8_t*>(field), data[e]);
    }
    static void ReadArray(ThreadedStreamBuffer& stream, GfxArray<GfxPointee<P>>& local, size_t count)
    {
        for (size_t e = 0; e < count; ++e)
        {
            const void* field = ReadGfxItem(stream, Element::kSize);
            if (field && e < kGfxMaxArrayElements)
                local.values[e] = Element::Load(static_cast<const uint8_t*>(field));
        }
    }
    // The client's direct call: the first 16 elements as the device receives them.
    static GfxArray<GfxPointee<P>> Real(P data, size_t count)
    {
        GfxArray<GfxPointee<P>> real;
        for (size_t e = 0; e < count && e < kGfxMaxArrayElements; ++e)
            real.values[e] = Element::Real(data[e]);
        return real;
    }
};
// The count of an Elements array: the device receives at most 16.
template<class T> struct GfxWireElementCount : GfxWireWord<T>
{
    static T Pass(T local) { return GfxCutCount(local); }
    static T Real(T value) { return GfxCutCount(value); }
};

// The description of one parameter of the list: the kind the list names, else its type's.
template<class T, template<class> class Wire = GfxWireOf> using GfxArgument = Wire<T>;
