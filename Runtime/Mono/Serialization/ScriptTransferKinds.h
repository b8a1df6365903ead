#pragma once
// What the command functions of script data need to know about the transfer kinds they are
// compiled for. Included by the command sources only (it brings in every transfer kind).
#include <type_traits>
#include "Runtime/Mono/Serialization/SerializationCommand.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

template<class Kind>
inline constexpr bool kIsStreamedRead =
    std::is_same_v<Kind, StreamedBinaryRead<false>> || std::is_same_v<Kind, StreamedBinaryRead<true>>;
template<class Kind> inline constexpr bool kIsSafeRead = std::is_same_v<Kind, SafeBinaryRead>;
template<class Kind> inline constexpr bool kIsRead = kIsStreamedRead<Kind> || kIsSafeRead<Kind>;
template<class Kind>
inline constexpr bool kIsWrite =
    std::is_same_v<Kind, StreamedBinaryWrite<false>> || std::is_same_v<Kind, StreamedBinaryWrite<true>>;
template<class Kind> inline constexpr bool kIsProxy = std::is_same_v<Kind, ProxyTransfer>;
template<class Kind> inline constexpr bool kIsRemap = std::is_same_v<Kind, RemapPPtrTransfer>;

// Whether a reading transfer took the value it just transferred: a streamed reader always
// does; the type-tree reader only when the field was stored.
template<class Kind> inline bool DidReadValue(Kind& transfer)
{
    if constexpr (kIsSafeRead<Kind>)
        return transfer.DidReadLastProperty();
    else
        return kIsStreamedRead<Kind>;
}

// The key each kind's lists are compiled under.
template<class Kind> constexpr SerializationCommandKey kCommandKey{0, 0};
template<> inline constexpr SerializationCommandKey kCommandKey<StreamedBinaryRead<false>>{kCommandKindStreamedRead, 0};
template<>
inline constexpr SerializationCommandKey kCommandKey<StreamedBinaryRead<true>>{kCommandKindStreamedReadSwapped, 0};
template<>
inline constexpr SerializationCommandKey kCommandKey<StreamedBinaryWrite<false>>{kCommandKindStreamedWrite, 0};
template<>
inline constexpr SerializationCommandKey kCommandKey<StreamedBinaryWrite<true>>{kCommandKindStreamedWriteSwapped, 0};
template<> inline constexpr SerializationCommandKey kCommandKey<SafeBinaryRead>{kCommandKindSafeBinaryRead, 0};
template<> inline constexpr SerializationCommandKey kCommandKey<ProxyTransfer>{kCommandKindProxyTransfer, 0};
template<> inline constexpr SerializationCommandKey kCommandKey<RemapPPtrTransfer>{kCommandKindRemapPPtr, 1};

// Expands MACRO once per transfer kind (explicit instantiations).
#define KAVRI_FOR_EACH_SCRIPT_TRANSFER_KIND(MACRO) \
    MACRO(StreamedBinaryRead<false>) \
    MACRO(StreamedBinaryRead<true>) \
    MACRO(StreamedBinaryWrite<false>) \
    MACRO(StreamedBinaryWrite<true>) \
    MACRO(SafeBinaryRead) \
    MACRO(ProxyTransfer) \
    MACRO(RemapPPtrTransfer)
