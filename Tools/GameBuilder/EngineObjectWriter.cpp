/*
 * Turns a live engine object into a type tree and streamed bytes and adds both to a serialized
 * file. A caller first gets placeholder IDs from Add and sets them as the object's references.
 * WriteEngineObject then installs the same table as the remapper, so the transfer stores file
 * index and path ID instead.
 */
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

int32_t PlaceholderReferences::Add(int32_t fileIndex, int64_t pathID)
{
    // IDs are the position plus one, which leaves 0 free to mean no object: the first pair added
    // gets 1, and adding it again returns 1.
    for (size_t i = 0; i < m_Stored.size(); ++i)
        if (m_Stored[i].localSerializedFileIndex == fileIndex && m_Stored[i].localIdentifierInFile == pathID)
            return int32_t(i + 1);
    m_Stored.push_back(LocalSerializedObjectIdentifier{fileIndex, pathID});
    return int32_t(m_Stored.size());
}

void PlaceholderReferences::InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                                        LocalSerializedObjectIdentifier& identifier)
{
    // ID 2 reads m_Stored[1]; 0, negative IDs and IDs past the end give a default identifier.
    const bool known = instanceID > 0 && size_t(instanceID) <= m_Stored.size();
    identifier = known ? m_Stored[size_t(instanceID) - 1] : LocalSerializedObjectIdentifier();
}

void PlaceholderReferences::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&,
                                                                        int32_t& instanceID)
{
    // The table serves writing only, so the reverse lookup yields 0.
    instanceID = 0;
}

void WriteEngineObject(Object& object, int64_t pathID, PlaceholderReferences& references, SerializedFileWriter& file)
{
    TypeTree tree;
    BuildTypeTree(object, tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kInstanceIDRemapping, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    SerializedObjectIdentifierRemapper* previous = SetSerializedObjectIdentifierRemapper(&references);
    object.VirtualRedirectTransfer(transfer);
    // The earlier remapper is put back, since references belongs to the caller and may not outlive
    // it.
    SetSerializedObjectIdentifierRemapper(previous);
    transfer.GetCachedWriter().FinishWriting();
    file.AddRawObject(pathID, object.GetClassID(), bytes, &tree);
}
