/*
 * Writes the fields a behaviour component opens with, in stored order; file index 0 means the
 * owner lies in the same file as the component.
 */
#include "Tools/GameBuilder/BehaviourStart.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"

void WriteBehaviourStart(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    constexpr uint32_t kOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kOwnerLinkFlags);
    out.UInt8("m_Enabled", enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
}
