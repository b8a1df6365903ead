#pragma once
// The payload of a listed device operation on the command stream, from its entry in the list:
// the writer's items, the reader's copy of the arguments, and the call on a device with either.
//
// Items follow the Flags column: one item per argument, one record for all of them (Record),
// or the first argument alone and a record of the others (HeadRecord). A record is packed to 4
// bytes and its padding is zero. After the items come the values of Optional arguments that are
// present, then the data block of a Block argument in the form SelectGfxDataBlockForm chooses
// (pointer form when the UploadFlags argument's bit 0 is set, streamed when the operation is
// Streamed, inline while a display list is recorded or played).
#include <array>
#include <cstring>
#include <tuple>
#include <utility>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/threaded/GfxOperationTraits.h"

template<size_t First, size_t... I> constexpr auto GfxShiftIndices(std::index_sequence<I...>)
{
    return std::index_sequence<(First + I)...>();
}
template<size_t First, size_t Last>
using GfxIndexRange = decltype(GfxShiftIndices<First>(std::make_index_sequence<Last - First>()));

// The offset of each field of a record, and its end.
template<class... W> constexpr std::array<size_t, sizeof...(W) + 1> GfxFieldOffsets()
{
    std::array<size_t, sizeof...(W) + 1> offsets{};
    size_t at = 0, index = 0;
    ((at = (at + W::kAlign - 1) / W::kAlign * W::kAlign, offsets[index++] = at, at += W::kSize), ...);
    offsets[index] = at;
    return offsets;
}

// The first argument of the role (or of the second role), or the argument count when none.
template<class Wires> constexpr size_t GfxFindRole(GfxWireRole role, GfxWireRole other)
{
    return []<size_t... I>(std::index_sequence<I...>, GfxWireRole a, GfxWireRole b)
    {
        size_t found = sizeof...(I);
        const GfxWireRole roles[] = {std::tuple_element_t<I, Wires>::kRole..., kGfxWirePlain};
        for (size_t i = sizeof...(I); i-- > 0;)
            if (roles[i] == a || roles[i] == b)
                found = i;
        return found;
    }
    (std::make_index_sequence<std::tuple_size_v<Wires>>(), role, other);
}

// An argument as an item of its own: the kind's own item, else its field rounded up to words.
template<class W, class V> void WriteGfxArgumentItem(ThreadedStreamBuffer& stream, V& value)
{
    if constexpr (requires { W::WriteItem(stream, value); })
        W::WriteItem(stream, value);
    else if constexpr (W::kSize > 0)
        if (void* field = WriteGfxItem(stream, W::kSize))
            W::Store(static_cast<uint8_t*>(field), value);
}

template<class W> typename W::Local ReadGfxArgumentItem(ThreadedStreamBuffer& stream)
{
    if constexpr (requires { W::ReadItem(stream); })
        return W::ReadItem(stream);
    else if constexpr (W::kSize > 0)
        if (const void* field = ReadGfxItem(stream, W::kSize))
            return W::Load(static_cast<const uint8_t*>(field));
    return typename W::Local();
}

template<class Wires, class Values, size_t... I>
void WriteGfxItems(ThreadedStreamBuffer& stream, Values& values, std::index_sequence<I...>)
{
    (WriteGfxArgumentItem<std::tuple_element_t<I, Wires>>(stream, std::get<I>(values)), ...);
}

template<class Wires, class Values, size_t... I>
void WriteGfxRecord(ThreadedStreamBuffer& stream, Values& values, std::index_sequence<I...>)
{
    constexpr auto offsets = GfxFieldOffsets<std::tuple_element_t<I, Wires>...>();
    constexpr size_t size = offsets[sizeof...(I)];
    if constexpr (size > 0)
    {
        uint8_t* record = static_cast<uint8_t*>(WriteGfxItem(stream, size));
        if (record == nullptr)
            return;
        memset(record, 0, size);
        size_t field = 0;
        (std::tuple_element_t<I, Wires>::Store(record + offsets[field++], std::get<I>(values)), ...);
    }
}

template<class Wires, class Locals, size_t... I>
void ReadGfxItems(ThreadedStreamBuffer& stream, Locals& locals, std::index_sequence<I...>)
{
    ((std::get<I>(locals) = ReadGfxArgumentItem<std::tuple_element_t<I, Wires>>(stream)), ...);
}

template<class Wires, class Locals, size_t... I>
void ReadGfxRecord(ThreadedStreamBuffer& stream, Locals& locals, std::index_sequence<I...>)
{
    constexpr auto offsets = GfxFieldOffsets<std::tuple_element_t<I, Wires>...>();
    constexpr size_t size = offsets[sizeof...(I)];
    if constexpr (size > 0)
    {
        const uint8_t* record = static_cast<const uint8_t*>(ReadGfxItem(stream, size));
        if (record == nullptr)
            return;
        size_t field = 0;
        ((std::get<I>(locals) = std::tuple_element_t<I, Wires>::Load(record + offsets[field++])), ...);
    }
}

// The items of the arguments, as the Flags column lays them out.
template<class Wires, uint32_t Flags, class Tuple, bool Reading>
void TransferGfxFields(ThreadedStreamBuffer& stream, Tuple& tuple)
{
    constexpr size_t count = std::tuple_size_v<Wires>;
    constexpr size_t head = (Flags & GfxOperationColumns::HeadRecord) != 0 ? 1 : 0;
    constexpr bool record = (Flags & (GfxOperationColumns::Record | GfxOperationColumns::HeadRecord)) != 0;
    if constexpr (Reading)
    {
        ReadGfxItems<Wires>(stream, tuple, GfxIndexRange < 0, record ? head : count > ());
        if constexpr (record)
            ReadGfxRecord<Wires>(stream, tuple, GfxIndexRange<head, count>());
    }
    else
    {
        WriteGfxItems<Wires>(stream, tuple, GfxIndexRange < 0, record ? head : count > ());
        if constexpr (record)
            WriteGfxRecord<Wires>(stream, tuple, GfxIndexRange<head, count>());
    }
}

// How a data block travels: its byte count (the element count after it) and its form.
template<class Wires, uint32_t Flags, class Tuple>
GfxDataBlockForm GfxBlockForm(const Tuple& tuple, size_t size, size_t capacity, bool inlineOnly)
{
    constexpr size_t flags = GfxFindRole<Wires>(kGfxWireUploadFlags, kGfxWireUploadFlags);
    GfxDataBlockRule rule;
    if constexpr (flags < std::tuple_size_v<Wires>)
        rule.pointerRequested = (std::get<flags>(tuple) & 1) != 0;
    rule.alwaysStreamed = (Flags & GfxOperationColumns::Streamed) != 0;
    rule.inlineOnly = inlineOnly;
    return SelectGfxDataBlockForm(size, capacity, rule);
}

template<class Wires, size_t Block, class Tuple> size_t GfxBlockSize(const Tuple& tuple)
{
    using Element = typename std::tuple_element_t<Block, Wires>::Element;
    return size_t(std::get<Block + 1>(tuple)) * sizeof(Element);
}

template<class Wires, uint32_t Flags, class Values>
void WriteGfxTrailing(ThreadedStreamBuffer& stream, Values& values, bool inlineOnly)
{
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        (
            (void)[&] {
                if constexpr (std::tuple_element_t<I, Wires>::kRole == kGfxWireTrailing)
                    std::tuple_element_t<I, Wires>::WriteTrailing(stream, std::get<I>(values));
            }(),
            ...);
    }
    (std::make_index_sequence<std::tuple_size_v<Wires>>());
    constexpr size_t block = GfxFindRole<Wires>(kGfxWireBlock, kGfxWireOptionalBlock);
    if constexpr (block < std::tuple_size_v<Wires>)
    {
        const void* data = std::get<block>(values);
        const size_t size = GfxBlockSize<Wires, block>(values);
        if (std::tuple_element_t<block, Wires>::kRole == kGfxWireOptionalBlock && size == 0)
            return;
        WriteGfxDataBlock(stream, data, size,
                          GfxBlockForm<Wires, Flags>(values, size, stream.GetBufferSize(), inlineOnly));
    }
}

template<class Wires, uint32_t Flags, class Locals>
void ReadGfxTrailing(ThreadedStreamBuffer& stream, Locals& locals, bool inlineOnly, dynamic_array<uint8_t>& temporary)
{
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        (
            (void)[&] {
                if constexpr (std::tuple_element_t<I, Wires>::kRole == kGfxWireTrailing)
                    std::tuple_element_t<I, Wires>::ReadTrailing(stream, std::get<I>(locals));
            }(),
            ...);
    }
    (std::make_index_sequence<std::tuple_size_v<Wires>>());
    constexpr size_t block = GfxFindRole<Wires>(kGfxWireBlock, kGfxWireOptionalBlock);
    if constexpr (block < std::tuple_size_v<Wires>)
    {
        using Data = std::tuple_element_t<block, Locals>;
        const size_t size = GfxBlockSize<Wires, block>(locals);
        if (std::tuple_element_t<block, Wires>::kRole == kGfxWireOptionalBlock && size == 0)
            return;
        const GfxDataBlockForm form = GfxBlockForm<Wires, Flags>(locals, size, stream.GetBufferSize(), inlineOnly);
        std::get<block>(locals) = static_cast<Data>(ReadGfxDataBlock(stream, size, form, temporary));
    }
}

template<class Wires> struct GfxLocalsOf;
template<class... W> struct GfxLocalsOf<std::tuple<W...>>
{
    using Type = std::tuple<typename W::Local...>;
};
template<GfxCommand Op> using GfxLocals = typename GfxLocalsOf<GfxPayload<Op>>::Type;

// Writer: the operation's payload (a synchronous operation's answer address last). An optional
// block whose data is null travels as a count of 0.
template<GfxCommand Op, class... A> void WriteGfxArguments(ThreadedStreamBuffer& stream, bool inlineOnly, A&&... args)
{
    using Wires = GfxPayload<Op>;
    constexpr uint32_t flags = GfxOperation<Op>::kFlags;
    constexpr size_t block = GfxFindRole<Wires>(kGfxWireOptionalBlock, kGfxWireOptionalBlock);
    if constexpr (block < std::tuple_size_v<Wires>)
    {
        std::tuple<std::remove_cvref_t<A>...> values(args...);
        if (std::get<block>(values) == nullptr)
            std::get<block + 1>(values) = 0;
        TransferGfxFields<Wires, flags, decltype(values), false>(stream, values);
        WriteGfxTrailing<Wires, flags>(stream, values, inlineOnly);
    }
    else
    {
        auto values = std::forward_as_tuple(args...);
        TransferGfxFields<Wires, flags, decltype(values), false>(stream, values);
        WriteGfxTrailing<Wires, flags>(stream, values, inlineOnly);
    }
}

// Reader: the copy of the payload the worker calls the device with.
template<GfxCommand Op>
GfxLocals<Op> ReadGfxArguments(ThreadedStreamBuffer& stream, bool inlineOnly, dynamic_array<uint8_t>& temporary)
{
    using Wires = GfxPayload<Op>;
    constexpr uint32_t flags = GfxOperation<Op>::kFlags;
    GfxLocals<Op> locals{};
    TransferGfxFields<Wires, flags, GfxLocals<Op>, true>(stream, locals);
    ReadGfxTrailing<Wires, flags>(stream, locals, inlineOnly, temporary);
    return locals;
}

// The operation on a device with the reader's copy of its arguments.
template<GfxCommand Op, class Locals>
typename GfxOperation<Op>::Return CallGfxOperation(GfxDevice& device, Locals& locals)
{
    using Wires = typename GfxOperation<Op>::Wires;
    return [&]<size_t... I>(std::index_sequence<I...>)->typename GfxOperation<Op>::Return
    {
        return (device.*GfxOperation<Op>::kMethod)(std::tuple_element_t<I, Wires>::Pass(std::get<I>(locals))...);
    }
    (std::make_index_sequence<std::tuple_size_v<Wires>>());
}

// The operation on the real device straight from the caller's arguments (proxies replaced by
// their real objects).
template<GfxCommand Op, class... A>
typename GfxOperation<Op>::Return CallGfxOperationDirectly(GfxDevice& device, A&&... args)
{
    using Wires = typename GfxOperation<Op>::Wires;
    return [&]<size_t... I>(std::index_sequence<I...>)->typename GfxOperation<Op>::Return
    {
        return (device.*GfxOperation<Op>::kMethod)(std::tuple_element_t<I, Wires>::Real(args)...);
    }
    (std::index_sequence_for<A...>());
}
