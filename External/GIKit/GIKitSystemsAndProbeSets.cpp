/*
 * Gives new systems and probe sets black outputs sized once from their input, and asks for a solve
 * when a different environment GUID is set on one.
 */
#include "External/GIKit/GIKitSystemsAndProbeSets.h"
#include "External/GIKit/GIKitSolve.h"

namespace GIKit
{
BaseSystem::BaseSystem(const Guid& guid, SystemData data, std::unique_ptr<SystemOutputs> outputs)
    : m_Guid(guid), m_Data(std::move(data)), m_Outputs(std::move(outputs))
{
    m_FormFactors = ComputeFormFactors(m_Data);
    // Widened to size_t before multiplying, as the product of two 32-bit sizes could wrap.
    m_Atlas.assign(size_t(m_Data.atlasWidth) * m_Data.atlasHeight, Rgb());
}

BaseSystem::~BaseSystem() = default;

void BaseSystem::SetEnvironmentGuid(const Guid& guid)
{
    if (guid == m_EnvironmentGuid)
        return;
    m_EnvironmentGuid = guid;
    RequestSolve();
}

BaseProbeSet::BaseProbeSet(const Guid& guid, std::vector<Vec3> positions)
    : m_Guid(guid), m_Positions(std::move(positions))
{
    m_Output.assign(m_Positions.size(), ProbeSH());
}

void BaseProbeSet::SetEnvironmentGuid(const Guid& guid)
{
    if (guid == m_EnvironmentGuid)
        return;
    m_EnvironmentGuid = guid;
    RequestSolve();
}
} // namespace GIKit
