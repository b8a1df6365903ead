/*
 * Builds the label name table from the same list as the identifiers, so each identifier indexes
 * its own name.
 */
#include "Runtime/Foundation/Memory/MemoryLabels.h"

namespace
{
const char* const kMemoryLabelNames[kMemLabelCount] = {
#define KAVRI_MEMORY_LABEL(name) #name,
    KAVRI_MEMORY_LABEL_LIST
#undef KAVRI_MEMORY_LABEL
};
}

const char* GetMemoryLabelName(MemLabelIdentifier identifier)
{
    if (identifier < 0 || identifier >= kMemLabelCount)
        return "Custom";
    return kMemoryLabelNames[identifier];
}
