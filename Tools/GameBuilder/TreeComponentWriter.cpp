#include "Tools/GameBuilder/TreeComponentWriter.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kTreeOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

struct TreeComponentFields
{
};
constexpr FieldTable kTreeComponentFields("Tree component", "\"type\": \"Tree\"",
                                          {
                                              OwnField<TreeComponentFields>("type", "string", "\"Tree\""),
                                          });
} // namespace

const KeyTable KeyTables::kTreeComponent = kTreeComponentFields.Keys();

void ReadTreeComponent(const json& component, const Place& place)
{
    TreeComponentFields fields;
    ReadFields(component, place, kTreeComponentFields, fields);
}

void WriteTreeComponent(int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kTreeOwnerLinkFlags);
    out.PPtr("SpeedTreeWindAsset", "m_SpeedTreeWindAsset", 0, 0);
}
