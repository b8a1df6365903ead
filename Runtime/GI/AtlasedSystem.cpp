/*
 * Passes the kit's output requests for one system on to the manager and remembers the answers per
 * output kind. PrepareOutput must come before the two getters, which return only what it stored.
 * Kinds out of range give null, 0 or no effect.
 */
#include "Runtime/GI/AtlasedSystem.h"

namespace
{
bool IsOutputKind(int kind) { return kind >= 0 && kind < GIKit::kOutputKindCount; }
} // namespace

AtlasedSystem::AtlasedSystem(GISystemOutputTextures& manager, const Hash128& guid) : m_Manager(manager), m_Guid(guid) {}

AtlasedSystem::~AtlasedSystem()
{
    for (int k = 0; k < GIKit::kOutputKindCount; ++k)
    {
        m_OutputAddress[k] = nullptr;
        m_OutputRowPitch[k] = 0;
        m_OutputWritten[k] = false;
    }
}

uint8_t* AtlasedSystem::PrepareOutput(int kind)
{
    if (!IsOutputKind(kind))
        return nullptr;
    m_OutputRowPitch[kind] = m_Manager.GetSystemOutputRowPitch(m_Guid);
    m_OutputAddress[kind] = m_Manager.GetSystemOutputPointer(m_Guid, kind);
    return m_OutputAddress[kind];
}

uint8_t* AtlasedSystem::GetOutputAddress(int kind) const
{
    return IsOutputKind(kind) ? m_OutputAddress[kind] : nullptr;
}

int AtlasedSystem::GetOutputRowPitch(int kind) const { return IsOutputKind(kind) ? m_OutputRowPitch[kind] : 0; }

void AtlasedSystem::SetOutputWritten(int kind, bool written)
{
    if (IsOutputKind(kind))
        m_OutputWritten[kind] = written;
}

void AtlasedSystem::CommitWrittenOutputs()
{
    for (int k = 0; k < GIKit::kOutputKindCount; ++k)
        if (m_OutputWritten[k])
        {
            // Cleared as it is reported, so one write is committed once; the next commit reports
            // the kind only after another SetOutputWritten.
            m_OutputWritten[k] = false;
            m_Manager.FlagSystemTextureChanged(m_Guid, k);
        }
}
