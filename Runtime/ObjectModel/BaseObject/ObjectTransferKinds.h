#pragma once
// The full transfer kinds an object is transferred with, for the .cpp files that bind a class's
// Transfer body to its virtual transfer operations (IMPLEMENT_OBJECT_SERIALIZE) and instantiate
// it. Headers keep to the forward declarations of Object.h.
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

// The two type-tree kinds see an object as a root node "Base" typed with the class name. A
// stored tree without that root reads nothing (the object keeps its values).
template<class T> void TransferObjectUnderTypeTreeRoot(T& object, const char* className, SafeBinaryRead& transfer)
{
    ConversionFunction* converter = nullptr;
    if (transfer.BeginTransfer("Base", className, &converter, false, GetReadPlanBodyTag<T>()) ==
        SafeBinaryRead::kNotFound)
        return;
    object.Transfer(transfer);
    transfer.EndTransfer();
}

template<class T> void TransferObjectUnderTypeTreeRoot(T& object, const char* className, ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", className, reinterpret_cast<char*>(&object), kNoTransferFlags);
    object.Transfer(transfer);
    transfer.EndTransfer();
}
