#pragma once
// The asset that lists what a level's shared assets file must load first (object 1 of that file):
// the assets, and the names of the asset bundles they come from.
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"

class PreloadData : public NamedObject
{
    REGISTER_CLASS(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE(PreloadData)

public:
    PreloadData(MemLabelId label, ObjectCreationMode mode);

    dynamic_array<PPtr<Object>> m_Assets;
    std::vector<KavriStr> m_Dependencies;
};
