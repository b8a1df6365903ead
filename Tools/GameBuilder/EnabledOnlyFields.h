#pragma once
// Component kinds whose only key besides "type" is "enabled" (the audio listener, the flare layer,
// the GUI layer): one record and one table shape, so each kind declares its table with its names
// alone and reads it as every field table is read. "enabled" is true when not given.
#include "Tools/GameBuilder/FieldTable.h"

struct EnabledOnlyDescription
{
    bool enabled = true;
};

using EnabledOnlyFieldTable = FieldTable<EnabledOnlyDescription, 2>;

// kind and where as the key reference names the kind; typeMeaning the quoted type name.
constexpr EnabledOnlyFieldTable EnabledOnlyFields(const char* kind, const char* where, const char* typeMeaning)
{
    return EnabledOnlyFieldTable(
        kind, where,
        {
            OwnField<EnabledOnlyDescription>("type", "string", typeMeaning),
            MemberField("enabled", "boolean", "starts enabled", &EnabledOnlyDescription::enabled),
        });
}

// The component's keys checked against the table; returns its enabled flag.
inline bool ReadEnabledOnlyComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                     const EnabledOnlyFieldTable& table)
{
    EnabledOnlyDescription record;
    DescriptionReading::ReadFields(component, place, table, record);
    return record.enabled;
}
