#pragma once
// The payload of a listed device operation on the command stream, from its entry in the list:
// the writer's items, the reader's copy of the arguments, and the call on a device with either.
//
// Items follow the Flags column: one item per argument, one record for all of them (Record),
// or the first argument alone and a record of the others (HeadRecord). A Count argument is
// followed by the elements of the arrays it counts; a Span or Elements array follows its count
// (its item, or the record that holds it) (GfxArgumentWire.h). A record is packed to 4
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

// Calls visit with std::integral_constant<size_t, I> for each argument index I in [First, Last).
template<size_t First, size_t Last, class Visit> void GfxForEachArgument(Visit&& visit)
{
    [&]<size_t... I>(std::index_sequence<I...>) { (visit(std::integral_constant<size_t, First + I>()), ...); }
    (std::make_index_sequence<Last - First>());
}

// Each record field's offset, by argument (the arguments from start on form the record); the
// record's size last.
template<size_t N>
constexpr std::array<size_t, N + 1> GfxRecordOffsets(size_t start, const std::array<size_t, N>& sizes,
                                                     const std::array<size_t, N>& aligns)
{
    std::array<size_t, N + 1> offsets{};
    size_t at = 0;
    for (size_t i = start; i < N; ++i)
    {
        at = (at + aligns[i] - 1) / aligns[i] * aligns[i];
        offsets[i] = at;
        at += sizes[i];
    }
    offsets[N] = at;
    return offsets;
}

// The first argument of either role, or N when there is none.
template<size_t N> constexpr size_t GfxFindRole(const std::array<GfxWireRole, N>& roles, GfxWireRole a, GfxWireRole b)
{
    for (size_t i = 0; i < N; ++i)
        if (roles[i] == a || roles[i] == b)
            return i;
    return N;
}

constexpr bool GfxIsArray(GfxWireRole role) { return role == kGfxWireSpan || role == kGfxWireElements; }
// Written elsewhere than in argument order: with their count, or after it.
constexpr bool GfxIsDeferred(GfxWireRole role) { return role == kGfxWireEach || GfxIsArray(role); }

// Where each argument of a payload goes.
template<class Wires, uint32_t Flags> struct GfxPayloadLayout;
template<class... W, uint32_t Flags> struct GfxPayloadLayout<std::tuple<W...>, Flags>
{
    template<size_t I> using Wire = std::tuple_element_t<I, std::tuple<W...>>;
    static constexpr size_t kCount = sizeof...(W);
    // The arguments before this one are items of their own; the others form the record.
    static constexpr size_t kRecordStart = (Flags & GfxOperationColumns::Record)       ? 0
                                           : (Flags & GfxOperationColumns::HeadRecord) ? 1
                                                                                       : kCount;
    static constexpr std::array<GfxWireRole, kCount> kRoles{W::kRole...};
    static constexpr std::array<size_t, kCount + 1> kOffsets =
        GfxRecordOffsets<kCount>(kRecordStart, {W::kSize...}, {W::kAlign...});
    static constexpr size_t kRecordSize = kOffsets[kCount];
    static constexpr size_t kBlock = GfxFindRole(kRoles, kGfxWireBlock, kGfxWireOptionalBlock);
    static constexpr size_t kUploadFlags = GfxFindRole(kRoles, kGfxWireUploadFlags, kGfxWireUploadFlags);
    static constexpr bool kOptionalBlock = GfxFindRole(kRoles, kGfxWireOptionalBlock, kGfxWireOptionalBlock) < kCount;
    // The end of the Each arguments after the Count argument at count.
    static constexpr size_t EachEnd(size_t count)
    {
        size_t end = count + 1;
        while (end < kCount && kRoles[end] == kGfxWireEach)
            ++end;
        return end;
    }
};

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

// The data block: its byte count (the element count after it) and its form, the same on both
// sides; an optional block with a count of 0 is absent.
template<class Layout, uint32_t Flags, class Tuple> struct GfxBlockPlan
{
    GfxBlockPlan(const Tuple& tuple, size_t capacity, bool inlineOnly)
    {
        using Block = typename Layout::template Wire<Layout::kBlock>;
        size = size_t(std::get<Layout::kBlock + 1>(tuple)) * sizeof(typename Block::Element);
        present = Block::kRole == kGfxWireBlock || size != 0;
        GfxDataBlockRule rule;
        if constexpr (Layout::kUploadFlags < Layout::kCount)
            rule.pointerRequested = (std::get<Layout::kUploadFlags>(tuple) & 1) != 0;
        rule.alwaysStreamed = (Flags & GfxOperationColumns::Streamed) != 0;
        rule.inlineOnly = inlineOnly;
        form = SelectGfxDataBlockForm(size, capacity, rule);
    }
    size_t size;
    bool present;
    GfxDataBlockForm form;
};

// The arrays a Count argument at C counts, element by element.
template<class Layout, size_t C, class Values> void WriteGfxArrays(ThreadedStreamBuffer& stream, Values& values)
{
    const auto count = Layout::template Wire<C>::Cut(std::get<C>(values));
    WriteGfxWord(stream, uint32_t(count));
    for (size_t e = 0; e < size_t(count); ++e)
        GfxForEachArgument<C + 1, Layout::EachEnd(C)>([&](auto i) {
            WriteGfxArgumentItem<typename Layout::template Wire<i>::Element>(stream, std::get<i>(values)[e]);
        });
}

template<class Layout, size_t C, class Locals> void ReadGfxArrays(ThreadedStreamBuffer& stream, Locals& locals)
{
    std::get<C>(locals) = Layout::template Wire<C>::Cut(ReadGfxWord(stream));
    for (size_t e = 0; e < size_t(std::get<C>(locals)); ++e)
        GfxForEachArgument<C + 1, Layout::EachEnd(C)>([&](auto i) {
            std::get<i>(locals).values[e] = ReadGfxArgumentItem<typename Layout::template Wire<i>::Element>(stream);
        });
}

template<class Wires, uint32_t Flags, class Values>
void WriteGfxPayload(ThreadedStreamBuffer& stream, Values& values, bool inlineOnly)
{
    using Layout = GfxPayloadLayout<Wires, Flags>;
    GfxForEachArgument<0, Layout::kRecordStart>([&](auto i) {
        if constexpr (Layout::kRoles[i] == kGfxWireCount)
            WriteGfxArrays<Layout, i>(stream, values);
        else if constexpr (!GfxIsDeferred(Layout::kRoles[i]))
            WriteGfxArgumentItem<typename Layout::template Wire<i>>(stream, std::get<i>(values));
        if constexpr (i > 0 && GfxIsArray(Layout::kRoles[i - 1]))
            Layout::template Wire<i - 1>::WriteArray(stream, std::get<i - 1>(values), size_t(std::get<i>(values)));
    });
    if constexpr (Layout::kRecordSize > 0)
        if (uint8_t* record = static_cast<uint8_t*>(WriteGfxItem(stream, Layout::kRecordSize)))
        {
            memset(record, 0, Layout::kRecordSize);
            GfxForEachArgument<Layout::kRecordStart, Layout::kCount>(
                [&](auto i) { Layout::template Wire<i>::Store(record + Layout::kOffsets[i], std::get<i>(values)); });
        }
    GfxForEachArgument<0, Layout::kCount>([&](auto i) {
        if constexpr (GfxIsArray(Layout::kRoles[i]) && i + 1 >= Layout::kRecordStart)
            Layout::template Wire<i>::WriteArray(stream, std::get<i>(values), size_t(std::get<i + 1>(values)));
    });
    GfxForEachArgument<0, Layout::kCount>([&](auto i) {
        if constexpr (Layout::kRoles[i] == kGfxWireTrailing)
            Layout::template Wire<i>::WriteTrailing(stream, std::get<i>(values));
    });
    if constexpr (Layout::kBlock < Layout::kCount)
    {
        const GfxBlockPlan<Layout, Flags, Values> block(values, stream.GetBufferSize(), inlineOnly);
        if (block.present)
            WriteGfxDataBlock(stream, std::get<Layout::kBlock>(values), block.size, block.form);
    }
}

template<class Wires, uint32_t Flags, class Locals>
void ReadGfxPayload(ThreadedStreamBuffer& stream, Locals& locals, bool inlineOnly, dynamic_array<uint8_t>& temporary)
{
    using Layout = GfxPayloadLayout<Wires, Flags>;
    GfxForEachArgument<0, Layout::kRecordStart>([&](auto i) {
        if constexpr (Layout::kRoles[i] == kGfxWireCount)
            ReadGfxArrays<Layout, i>(stream, locals);
        else if constexpr (!GfxIsDeferred(Layout::kRoles[i]))
            std::get<i>(locals) = ReadGfxArgumentItem<typename Layout::template Wire<i>>(stream);
        if constexpr (i > 0 && GfxIsArray(Layout::kRoles[i - 1]))
            Layout::template Wire<i - 1>::ReadArray(stream, std::get<i - 1>(locals), size_t(std::get<i>(locals)));
    });
    if constexpr (Layout::kRecordSize > 0)
        if (const uint8_t* record = static_cast<const uint8_t*>(ReadGfxItem(stream, Layout::kRecordSize)))
            GfxForEachArgument<Layout::kRecordStart, Layout::kCount>(
                [&](auto i) { std::get<i>(locals) = Layout::template Wire<i>::Load(record + Layout::kOffsets[i]); });
    GfxForEachArgument<0, Layout::kCount>([&](auto i) {
        if constexpr (GfxIsArray(Layout::kRoles[i]) && i + 1 >= Layout::kRecordStart)
            Layout::template Wire<i>::ReadArray(stream, std::get<i>(locals), size_t(std::get<i + 1>(locals)));
    });
    GfxForEachArgument<0, Layout::kCount>([&](auto i) {
        if constexpr (Layout::kRoles[i] == kGfxWireTrailing)
            Layout::template Wire<i>::ReadTrailing(stream, std::get<i>(locals));
    });
    if constexpr (Layout::kBlock < Layout::kCount)
    {
        const GfxBlockPlan<Layout, Flags, Locals> block(locals, stream.GetBufferSize(), inlineOnly);
        using Data = std::tuple_element_t<Layout::kBlock, Locals>;
        if (block.present)
            std::get<Layout::kBlock>(locals) =
                static_cast<Data>(ReadGfxDataBlock(stream, block.size, block.form, temporary));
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
    using Layout = GfxPayloadLayout<GfxPayload<Op>, GfxOperation<Op>::kFlags>;
    if constexpr (Layout::kOptionalBlock)
    {
        std::tuple<std::remove_cvref_t<A>...> values(args...);
        if (std::get<Layout::kBlock>(values) == nullptr)
            std::get<Layout::kBlock + 1>(values) = 0;
        WriteGfxPayload<GfxPayload<Op>, GfxOperation<Op>::kFlags>(stream, values, inlineOnly);
    }
    else
    {
        auto values = std::forward_as_tuple(args...);
        WriteGfxPayload<GfxPayload<Op>, GfxOperation<Op>::kFlags>(stream, values, inlineOnly);
    }
}

// Reader: the copy of the payload the worker calls the device with.
template<GfxCommand Op>
GfxLocals<Op> ReadGfxArguments(ThreadedStreamBuffer& stream, bool inlineOnly, dynamic_array<uint8_t>& temporary)
{
    GfxLocals<Op> locals{};
    ReadGfxPayload<GfxPayload<Op>, GfxOperation<Op>::kFlags>(stream, locals, inlineOnly, temporary);
    return locals;
}

// An argument as the device receives it, from the reader's copy (Pass) or from the caller (Real).
template<class W, class L> decltype(auto) GfxPassArgument(GfxDevice& device, L& local)
{
    if constexpr (requires { W::Pass(local, device); })
        return W::Pass(local, device);
    else
        return W::Pass(local);
}
template<class Wires, size_t I, class Arguments> decltype(auto) GfxRealArgument(GfxDevice& device, Arguments& arguments)
{
    using W = std::tuple_element_t<I, Wires>;
    auto& argument = std::get<I>(arguments);
    if constexpr (W::kRole == kGfxWireElements)
        return W::Real(argument, size_t(std::get<I + 1>(arguments)));
    else if constexpr (requires { W::Real(argument, device); })
        return W::Real(argument, device);
    else
        return W::Real(argument);
}

// The operation on a device with the reader's copy of its arguments.
template<GfxCommand Op, class Locals>
typename GfxOperation<Op>::Return CallGfxOperation(GfxDevice& device, Locals& locals)
{
    using Wires = typename GfxOperation<Op>::Wires;
    return [&]<size_t... I>(std::index_sequence<I...>)->typename GfxOperation<Op>::Return
    {
        return (device.*GfxOperation<Op>::kMethod)(
            GfxPassArgument<std::tuple_element_t<I, Wires>>(device, std::get<I>(locals))...);
    }
    (std::make_index_sequence<std::tuple_size_v<Wires>>());
}

// The operation on the real device straight from the caller's arguments (proxies replaced by
// their real objects).
template<GfxCommand Op, class... A>
typename GfxOperation<Op>::Return CallGfxOperationDirectly(GfxDevice& device, A&&... args)
{
    using Wires = typename GfxOperation<Op>::Wires;
    auto arguments = std::forward_as_tuple(args...);
    return [&]<size_t... I>(std::index_sequence<I...>)->typename GfxOperation<Op>::Return
    {
        return (device.*GfxOperation<Op>::kMethod)(GfxRealArgument<Wires, I>(device, arguments)...);
    }
    (std::index_sequence_for<A...>());
}
