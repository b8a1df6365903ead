#include "External/GIKit/GIKitWorker.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include "External/GIKit/GIKitSolve.h"

namespace GIKit
{
bool ChangesOutputs(const SolveSettings& a, const SolveSettings& b)
{
    return a.bounces != b.bounces || a.bounceScale != b.bounceScale || a.directionalOutput != b.directionalOutput ||
           a.outputRange != b.outputRange || a.outputAlphaExponent != b.outputAlphaExponent ||
           a.outputScale != b.outputScale;
}

Worker::Worker() = default;

Worker::~Worker() = default;

BaseSystem* Worker::FindSystem(const Guid& guid)
{
    const auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? found->second.get() : nullptr;
}

const BaseSystem* Worker::FindSystem(const Guid& guid) const
{
    const auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? found->second.get() : nullptr;
}

BaseProbeSet* Worker::FindProbeSet(const Guid& guid)
{
    const auto found = m_ProbeSets.find(guid);
    return found != m_ProbeSets.end() ? found->second.get() : nullptr;
}

const BaseProbeSet* Worker::FindProbeSet(const Guid& guid) const
{
    const auto found = m_ProbeSets.find(guid);
    return found != m_ProbeSets.end() ? found->second.get() : nullptr;
}

void Worker::SetUpdateCounters(int counter)
{
    for (auto& entry : m_Systems)
        entry.second->SetUpdateCounter(counter);
    for (auto& entry : m_ProbeSets)
        entry.second->SetUpdateCounter(counter);
}

size_t Worker::CountSystemsDue() const
{
    return size_t(std::count_if(m_Systems.begin(), m_Systems.end(),
                                [](const auto& entry) { return entry.second->m_Counter.IsDue(); }));
}

void Worker::RequestSolveOfAllSystems()
{
    for (auto& entry : m_Systems)
        entry.second->RequestSolve();
}

void Worker::RequestSolveOfAllProbeSets()
{
    for (auto& entry : m_ProbeSets)
        entry.second->RequestSolve();
}

void Worker::AddSystem(const Guid& guid, SystemData data, std::unique_ptr<SystemOutputs> outputs)
{
    if (m_Systems.count(guid) != 0)
        return;
    m_Systems[guid] = std::make_unique<BaseSystem>(guid, std::move(data), std::move(outputs));
    RebuildOccluders();
}

void Worker::RemoveSystem(const Guid& guid)
{
    if (m_Systems.erase(guid) == 0)
        return;
    RequestSolveOfAllProbeSets(); // its light leaves the probes
    RebuildOccluders();
}

void Worker::RebuildOccluders()
{
    std::vector<const SystemData*> systems;
    for (const auto& entry : m_Systems)
        systems.push_back(&entry.second->m_Data);
    m_Occluders.Build(systems);
    for (auto& entry : m_Systems)
        for (const auto& light : m_Lights)
            if (LightReaches(light.second, entry.second->m_Data))
            {
                entry.second->RequestSolve();
                break;
            }
}

void Worker::SetSystemAlbedo(const Guid& guid, const std::vector<Rgb>& albedo)
{
    BaseSystem* system = FindSystem(guid);
    if (system == nullptr || albedo.size() != system->m_Data.patches.size())
        return;
    for (size_t i = 0; i < albedo.size(); ++i)
        system->m_Data.patches[i].albedo = albedo[i];
    system->RequestSolve();
}

void Worker::SetSystemEmission(const Guid& guid, std::vector<Rgb> emission)
{
    if (BaseSystem* system = FindSystem(guid))
    {
        system->m_Emission = std::move(emission);
        system->RequestSolve();
    }
}

void Worker::SetSystemVisibility(const Guid& guid, const Visibility& visibility)
{
    BaseSystem* system = FindSystem(guid);
    if (system == nullptr || visibility.visible.size() != system->m_FormFactors.size())
        return;
    system->m_FormFactors = ComputeFormFactors(system->m_Data);
    for (size_t k = 0; k < system->m_FormFactors.size(); ++k)
        system->m_FormFactors[k] *= float(visibility.visible[k]) / 255.0f;
    system->m_DirectionFactors.clear(); // made again from the new form factors
    system->RequestSolve();
}

void Worker::AddProbeSet(const Guid& guid, std::vector<Vec3> positions)
{
    if (m_ProbeSets.count(guid) == 0)
        m_ProbeSets[guid] = std::make_unique<BaseProbeSet>(guid, std::move(positions));
}

void Worker::RemoveProbeSet(const Guid& guid) { m_ProbeSets.erase(guid); }

void Worker::SetLight(const Guid& guid, const Light& light)
{
    const auto old = m_Lights.find(guid);
    for (auto& entry : m_Systems)
    {
        const SystemData& data = entry.second->m_Data;
        if ((old != m_Lights.end() && LightReaches(old->second, data)) || LightReaches(light, data))
            entry.second->RequestSolve();
    }
    m_Lights[guid] = light;
}

void Worker::RemoveLight(const Guid& guid)
{
    const auto old = m_Lights.find(guid);
    if (old == m_Lights.end())
        return;
    for (auto& entry : m_Systems)
        if (LightReaches(old->second, entry.second->m_Data))
            entry.second->RequestSolve();
    m_Lights.erase(old);
}

void Worker::SetEnvironment(EnvironmentCube environment)
{
    m_Environment = std::move(environment);
    ++m_EnvironmentVersion;
    RequestSolveOfAllSystems();
}

void Worker::SetSettings(const SolveSettings& settings)
{
    if (ChangesOutputs(m_Settings, settings))
        RequestSolveOfAllSystems();
    m_Settings = settings;
}

void Worker::PrepareOutput(BaseSystem& system, int kind, uint8_t*& address, int& pitch)
{
    address = nullptr;
    pitch = 0;
    if (system.m_Outputs == nullptr)
        return;
    uint8_t* prepared = system.m_Outputs->PrepareOutput(kind);
    const int preparedPitch = system.m_Outputs->GetOutputRowPitch(kind);
    // A pitch shorter than a row would write rows over each other: no output then.
    if (prepared != nullptr && preparedPitch > 0 && int64_t(preparedPitch) >= int64_t(system.m_Data.atlasWidth) * 4)
    {
        address = prepared;
        pitch = preparedPitch;
    }
}

void Worker::BeginUpdate()
{
    m_Solving.clear();
    for (auto& entry : m_Systems)
    {
        BaseSystem& system = *entry.second;
        if (!system.m_Counter.IsDue())
            continue;
        PrepareOutput(system, kOutputIrradiance, system.m_IrradianceOutput, system.m_IrradiancePitch);
        system.m_DirectionalOutput = nullptr;
        system.m_DirectionalPitch = 0;
        if (m_Settings.directionalOutput)
            PrepareOutput(system, kOutputDirectionalIrradiance, system.m_DirectionalOutput, system.m_DirectionalPitch);
        m_Solving.push_back(&system);
    }
}

void Worker::Solve()
{
    std::vector<Light> lights;
    for (const auto& entry : m_Lights)
        lights.push_back(entry.second);
    const std::vector<BaseSystem*>& systems = m_Solving;
    IThreadGroup* group = m_Settings.threadGroup;
    const int groupThreads = group != nullptr ? std::clamp(group->GetThreadCount(), 1, kMaxSolveThreads) : 0;
    const size_t workers = std::min(size_t(group != nullptr ? groupThreads : m_Settings.workers), systems.size());
    // Each thread takes the next system not yet taken until none is left, so a thread the machine
    // holds back leaves its share to the others; each system is solved by one thread alone, so
    // the results are the same whoever takes it.
    std::atomic<size_t> next{0};
    auto solveSome = [&](size_t) {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < systems.size();
             i = next.fetch_add(1, std::memory_order_relaxed))
        {
            SolveSystem(*systems[i], lights);
            WriteSystemOutput(*systems[i]);
        }
    };
    if (group != nullptr && workers > 0)
        group->RunOnAllThreads([&](int thread) {
            if (thread >= 0)
                solveSome(size_t(thread));
        });
    else
    {
        std::vector<std::thread> threads;
        for (size_t worker = 1; worker < workers; ++worker)
            threads.emplace_back(solveSome, worker);
        if (workers > 0)
            solveSome(0);
        for (std::thread& thread : threads)
            thread.join();
    }
    for (BaseSystem* system : systems)
        system->m_Counter.CountSolve();
    if (!systems.empty())
        RequestSolveOfAllProbeSets(); // the probes take the systems' new light
    m_LastUpdate = UpdateStatistics();
    m_LastUpdate.systemsSolved = systems.size();
    for (auto& entry : m_ProbeSets)
    {
        BaseProbeSet& set = *entry.second;
        if (!set.m_Counter.IsDue())
            continue;
        LightProbeSet(set);
        set.m_Counter.CountSolve();
        ++m_LastUpdate.probeSetsLit;
    }
}

void Worker::EndUpdate()
{
    for (BaseSystem* system : m_Solving)
        if (system->m_Outputs != nullptr)
            system->m_Outputs->CommitWrittenOutputs();
    m_Solving.clear();
}

void Worker::WriteSystemOutput(BaseSystem& system) const
{
    if (system.m_Outputs == nullptr)
        return;
    const SystemData& data = system.m_Data;
    for (uint32_t y = 0; system.m_IrradianceOutput != nullptr && y < data.atlasHeight; ++y)
    {
        uint8_t* row = system.m_IrradianceOutput + ptrdiff_t(y) * system.m_IrradiancePitch;
        for (uint32_t x = 0; x < data.atlasWidth; ++x)
        {
            const Rgb& value = system.m_Atlas[size_t(y) * data.atlasWidth + x];
            const float scale = m_Settings.outputScale;
            const uint32_t texel = EncodeRgbm8({value.r * scale, value.g * scale, value.b * scale},
                                               m_Settings.outputRange, m_Settings.outputAlphaExponent);
            for (int c = 0; c < 4; ++c)
                row[size_t(x) * 4 + size_t(c)] = uint8_t(texel >> (8 * c));
        }
    }
    if (system.m_IrradianceOutput != nullptr)
        system.m_Outputs->SetOutputWritten(kOutputIrradiance, true);
    if (system.m_DirectionalOutput == nullptr || system.m_DirectionAtlas.size() != system.m_Atlas.size())
        return;
    for (uint32_t y = 0; y < data.atlasHeight; ++y)
    {
        uint8_t* row = system.m_DirectionalOutput + ptrdiff_t(y) * system.m_DirectionalPitch;
        for (uint32_t x = 0; x < data.atlasWidth; ++x)
        {
            const uint32_t texel = EncodeDirection8(system.m_DirectionAtlas[size_t(y) * data.atlasWidth + x]);
            for (int c = 0; c < 4; ++c)
                row[size_t(x) * 4 + size_t(c)] = uint8_t(texel >> (8 * c));
        }
    }
    system.m_Outputs->SetOutputWritten(kOutputDirectionalIrradiance, true);
}

void Worker::SolveSystem(BaseSystem& system, const std::vector<Light>& lights) const
{
    // Each patch's share of the sky, worked out again only when the sky changed.
    if (system.m_EnvironmentVersion != m_EnvironmentVersion)
    {
        system.m_Environment.clear();
        if (m_Environment.resolution > 0)
            for (const Patch& patch : system.m_Data.patches)
                system.m_Environment.push_back(EnvironmentIrradiance(m_Environment, patch.normal));
        system.m_EnvironmentVersion = m_EnvironmentVersion;
    }
    const bool directional = m_Settings.directionalOutput;
    std::vector<Rgb> indirect;
    std::vector<DirectionSum> directions;
    if (directional && system.m_DirectionFactors.size() != system.m_FormFactors.size())
        system.m_DirectionFactors = ComputeDirectionFactors(system.m_Data, system.m_FormFactors);
    SolveRadiosity(system.m_Data, system.m_FormFactors, lights, system.m_Environment, system.m_Emission,
                   m_Settings.bounces, indirect, system.m_Radiosity, m_Settings.bounceScale, &system.m_InputLighting,
                   directional ? &directions : nullptr, &system.m_DirectionFactors, &m_Occluders);
    const uint32_t width = system.m_Data.atlasWidth;
    std::fill(system.m_Atlas.begin(), system.m_Atlas.end(), Rgb());
    for (size_t i = 0; i < indirect.size(); ++i)
    {
        const Patch& patch = system.m_Data.patches[i];
        Rgb& texel = system.m_Atlas[size_t(patch.texelY) * width + patch.texelX];
        texel.r += indirect[i].r;
        texel.g += indirect[i].g;
        texel.b += indirect[i].b;
    }
    system.m_DirectionAtlas.clear();
    if (!directional)
        return;
    std::vector<DirectionSum> texels(system.m_Atlas.size());
    for (size_t i = 0; i < directions.size(); ++i)
    {
        const Patch& patch = system.m_Data.patches[i];
        DirectionSum& texel = texels[size_t(patch.texelY) * width + patch.texelX];
        texel.vector = {texel.vector.x + directions[i].vector.x, texel.vector.y + directions[i].vector.y,
                        texel.vector.z + directions[i].vector.z};
        texel.weight += directions[i].weight;
    }
    system.m_DirectionAtlas.reserve(texels.size());
    for (const DirectionSum& texel : texels)
    {
        const float scale = texel.weight > 0.0f ? 1.0f / texel.weight : 0.0f;
        system.m_DirectionAtlas.push_back({texel.vector.x * scale, texel.vector.y * scale, texel.vector.z * scale});
    }
}

void Worker::LightProbeSet(BaseProbeSet& set) const
{
    for (size_t k = 0; k < set.m_Positions.size(); ++k)
    {
        const Vec3& probe = set.m_Positions[k];
        ProbeSH sh;
        for (const auto& entry : m_Systems)
        {
            const BaseSystem& system = *entry.second;
            // A system not solved yet (its counter kept at 0 from the start) sends no light.
            if (system.m_Radiosity.size() != system.m_Data.patches.size())
                continue;
            for (size_t j = 0; j < system.m_Data.patches.size(); ++j)
            {
                const Patch& patch = system.m_Data.patches[j];
                const Vec3 v = {probe.x - patch.position.x, probe.y - patch.position.y, probe.z - patch.position.z};
                const float r2 = v.x * v.x + v.y * v.y + v.z * v.z;
                if (!(r2 > 0.0f))
                    continue;
                const float r = std::sqrt(r2);
                const float cosine =
                    std::max(0.0f, (patch.normal.x * v.x + patch.normal.y * v.y + patch.normal.z * v.z) / r);
                const float weight = std::min(1.0f, patch.area * cosine / (kPi * r2));
                if (!(weight > 0.0f))
                    continue;
                const Rgb& out = system.m_Radiosity[j];
                AddProbeLight(sh, {-v.x / r, -v.y / r, -v.z / r}, {out.r * weight, out.g * weight, out.b * weight});
            }
        }
        set.m_Output[k] = sh;
    }
}
} // namespace GIKit
