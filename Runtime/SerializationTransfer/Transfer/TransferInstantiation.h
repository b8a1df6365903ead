#pragma once
// Explicit instantiation of a type's templated Transfer body for every transfer kind.
//
// A Transfer body defined in a .cpp file is reached from every file that transfers the type
// (through SerializeTraits), and those files see only its declaration. They rely on a copy the
// defining file emits; a copy it instantiates implicitly for its own calls is the compiler's to
// drop once those calls are inlined, and the program then fails to link. So the defining file
// instantiates the body explicitly, after its definition:
//
//     template<class TransferFunction> void AssetInfo::Transfer(TransferFunction& transfer) { ... }
//     INSTANTIATE_TEMPLATE_TRANSFER(AssetInfo)
//
// Types that are also written into blobs of compiled constant data use
// INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB; a SerializeTraits specialization whose Transfer is
// defined in a .cpp uses INSTANTIATE_TRAITS_TRANSFER. scripts/check-templates.sh checks that every template
// defined in a .cpp file and used from other files is instantiated there.
#include "Runtime/SerializationTransfer/Blob/BlobWrite.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

// Calls INSTANCE(TYPE, Kind) for every transfer kind.
#define KAVRI_FOR_EACH_TRANSFER_KIND(INSTANCE, TYPE) \
    INSTANCE(TYPE, StreamedBinaryWrite<true>) \
    INSTANCE(TYPE, StreamedBinaryWrite<false>) \
    INSTANCE(TYPE, StreamedBinaryRead<true>) \
    INSTANCE(TYPE, StreamedBinaryRead<false>) \
    INSTANCE(TYPE, SafeBinaryRead) \
    INSTANCE(TYPE, ProxyTransfer) \
    INSTANCE(TYPE, RemapPPtrTransfer)
#define KAVRI_INSTANTIATE_MEMBER_TRANSFER(TYPE, KIND) template void TYPE::Transfer(KIND&);
#define KAVRI_INSTANTIATE_TRAITS_TRANSFER(TYPE, KIND) template void SerializeTraits<TYPE>::Transfer(TYPE&, KIND&);

// The type's member `template<class TransferFunction> void Transfer(TransferFunction&)`.
#define INSTANTIATE_TEMPLATE_TRANSFER(TYPE) KAVRI_FOR_EACH_TRANSFER_KIND(KAVRI_INSTANTIATE_MEMBER_TRANSFER, TYPE)

// The same, and the blob writer.
#define INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(TYPE) \
    INSTANTIATE_TEMPLATE_TRANSFER(TYPE) \
    template void TYPE::Transfer(BlobWrite&);

// A SerializeTraits<TYPE> specialization's static `Transfer(TYPE&, TransferFunction&)`.
#define INSTANTIATE_TRAITS_TRANSFER(TYPE) KAVRI_FOR_EACH_TRANSFER_KIND(KAVRI_INSTANTIATE_TRAITS_TRANSFER, TYPE)
