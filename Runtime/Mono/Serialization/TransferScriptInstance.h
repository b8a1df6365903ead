#pragma once
// The entry points through which a script component's managed fields reach the transfer
// framework, one per transfer kind. MonoBehaviour's transfer calls the entry of its kind after
// its own fields, only when it has a managed instance:
//   SafeBinaryRead           inside the root "Base" (after OverrideRootTypeName with the
//                            script class's name)
//   ProxyTransfer            inside the "Base" node, after "m_Name"
//   StreamedBinaryRead/Write after the 4-byte alignment that follows "m_Name"
//   RemapPPtrTransfer        after "m_Script" has been remapped
// slot is the script cache's slot for its compiled lists (null when the behaviour has no
// script cache: a list is then compiled, run and freed for this call). The byte-swapped kinds
// always compile their list anew; every other kind runs the list cached in the slot.
#include "Runtime/Mono/MonoTypes.h"

template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;
class SafeBinaryRead;
class ProxyTransfer;
class RemapPPtrTransfer;
struct SerializationCommandCacheSlot;

template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass,
                            SerializationCommandCacheSlot* slot);

extern template void TransferScriptInstance(StreamedBinaryWrite<false>&, MonoObject*, MonoClass*,
                                            SerializationCommandCacheSlot*);
extern template void TransferScriptInstance(StreamedBinaryWrite<true>&, MonoObject*, MonoClass*,
                                            SerializationCommandCacheSlot*);
extern template void TransferScriptInstance(StreamedBinaryRead<false>&, MonoObject*, MonoClass*,
                                            SerializationCommandCacheSlot*);
extern template void TransferScriptInstance(StreamedBinaryRead<true>&, MonoObject*, MonoClass*,
                                            SerializationCommandCacheSlot*);
extern template void TransferScriptInstance(SafeBinaryRead&, MonoObject*, MonoClass*, SerializationCommandCacheSlot*);
extern template void TransferScriptInstance(ProxyTransfer&, MonoObject*, MonoClass*, SerializationCommandCacheSlot*);
extern template void TransferScriptInstance(RemapPPtrTransfer&, MonoObject*, MonoClass*,
                                            SerializationCommandCacheSlot*);
