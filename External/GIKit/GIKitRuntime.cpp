#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include "External/GIKit/GIKit.h"
#include "External/GIKit/GIKitChecks.h"
#include "External/GIKit/GIKitSolve.h"

namespace GIKit
{
bool Runtime::AddSystem(const Guid& guid, SystemData system)
{
    std::string fault;
    if (m_Systems.count(guid) != 0 || !CheckSystem(system, fault))
        return false;
    System& added = m_Systems[guid];
    if (m_SystemFactory != nullptr)
        added.outputs = m_SystemFactory->CreateSystemOutputs(guid);
    added.formFactors = ComputeFormFactors(system);
    added.atlas.assign(size_t(system.atlasWidth) * system.atlasHeight, Rgb());
    added.data = std::move(system);
    return true;
}

bool Runtime::RemoveSystem(const Guid& guid) { return m_Systems.erase(guid) != 0; }

bool Runtime::SetSystemAlbedo(const Guid& guid, const std::vector<Rgb>& albedo)
{
    const auto found = m_Systems.find(guid);
    if (found == m_Systems.end() || albedo.size() != found->second.data.patches.size())
        return false;
    const auto inRange = [](float v) { return v >= 0.0f && v <= 1.0f; };
    if (!std::all_of(albedo.begin(), albedo.end(),
                     [&](const Rgb& c) { return inRange(c.r) && inRange(c.g) && inRange(c.b); }))
        return false;
    for (size_t i = 0; i < albedo.size(); ++i)
        found->second.data.patches[i].albedo = albedo[i];
    return true;
}

bool Runtime::SetSystemEmission(const Guid& guid, const std::vector<Rgb>& emission)
{
    const auto found = m_Systems.find(guid);
    if (found == m_Systems.end() || (!emission.empty() && emission.size() != found->second.data.patches.size()))
        return false;
    const auto usable = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    if (!std::all_of(emission.begin(), emission.end(),
                     [&](const Rgb& c) { return usable(c.r) && usable(c.g) && usable(c.b); }))
        return false;
    found->second.emission = emission;
    return true;
}

bool Runtime::SetSystemVisibility(const Guid& guid, const Visibility& visibility)
{
    const auto found = m_Systems.find(guid);
    const size_t n = found != m_Systems.end() ? found->second.data.patches.size() : 0;
    if (found == m_Systems.end() || visibility.patchCount != n || visibility.visible.size() != n * n)
        return false;
    System& system = found->second;
    system.formFactors = ComputeFormFactors(system.data);
    for (size_t k = 0; k < system.formFactors.size(); ++k)
        system.formFactors[k] *= float(visibility.visible[k]) / 255.0f;
    system.directionFactors.clear(); // made again from the new form factors
    return true;
}

const std::vector<Rgb>* Runtime::GetSystemEmission(const Guid& guid) const
{
    const auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? &found->second.emission : nullptr;
}

const SystemData* Runtime::GetSystemData(const Guid& guid) const
{
    const auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? &found->second.data : nullptr;
}

bool Runtime::AddProbeSet(const Guid& guid, std::vector<Vec3> positions)
{
    if (m_ProbeSets.count(guid) != 0 ||
        !std::all_of(positions.begin(), positions.end(), [](const Vec3& p) { return IsFinite(p); }))
        return false;
    ProbeSet& added = m_ProbeSets[guid];
    added.output.assign(positions.size(), ProbeSH());
    added.positions = std::move(positions);
    return true;
}

bool Runtime::RemoveProbeSet(const Guid& guid) { return m_ProbeSets.erase(guid) != 0; }

bool Runtime::SetLight(const Guid& guid, const Light& light)
{
    if (!CheckLight(light))
        return false;
    m_Lights[guid] = light;
    return true;
}

bool Runtime::RemoveLight(const Guid& guid) { return m_Lights.erase(guid) != 0; }

bool Runtime::SetEnvironmentCube(int resolution, std::vector<Rgb> radiance)
{
    if (resolution < 1 || resolution > kMaxEnvironmentResolution ||
        radiance.size() != size_t(resolution) * size_t(resolution) * 6)
        return false;
    const auto channel = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
    for (Rgb& texel : radiance)
        texel = {channel(texel.r), channel(texel.g), channel(texel.b)};
    m_Environment.resolution = resolution;
    m_Environment.radiance = std::move(radiance);
    ++m_EnvironmentVersion;
    return true;
}

void Runtime::RemoveEnvironment()
{
    m_Environment = EnvironmentCube();
    ++m_EnvironmentVersion;
}

void Runtime::SetBounces(int bounces) { m_Bounces = std::clamp(bounces, 0, kMaxBounces); }

bool Runtime::SetBounceScale(float scale)
{
    if (!std::isfinite(scale) || scale < 0.0f)
        return false;
    m_BounceScale = scale;
    return true;
}

void Runtime::SetWorkerCount(int workers) { m_Workers = std::clamp(workers, 1, kMaxWorkers); }

void Runtime::SetOutputEncoding(float range, float alphaExponent, float scale)
{
    if (range > 0.0f && std::isfinite(range))
        m_OutputRange = range;
    if (alphaExponent > 0.0f && std::isfinite(alphaExponent))
        m_OutputAlphaExponent = alphaExponent;
    m_OutputScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

void Runtime::WriteSystemOutput(System& system) const
{
    if (system.outputs == nullptr)
        return;
    const SystemData& data = system.data;
    for (uint32_t y = 0; system.irradianceOutput != nullptr && y < data.atlasHeight; ++y)
    {
        uint8_t* row = system.irradianceOutput + ptrdiff_t(y) * system.irradiancePitch;
        for (uint32_t x = 0; x < data.atlasWidth; ++x)
        {
            const Rgb& value = system.atlas[size_t(y) * data.atlasWidth + x];
            const uint32_t texel =
                EncodeRgbm8({value.r * m_OutputScale, value.g * m_OutputScale, value.b * m_OutputScale}, m_OutputRange,
                            m_OutputAlphaExponent);
            for (int c = 0; c < 4; ++c)
                row[size_t(x) * 4 + size_t(c)] = uint8_t(texel >> (8 * c));
        }
    }
    if (system.irradianceOutput != nullptr)
        system.outputs->SetOutputWritten(kOutputIrradiance, true);
    if (system.directionalOutput == nullptr || system.directionAtlas.size() != system.atlas.size())
        return;
    for (uint32_t y = 0; y < data.atlasHeight; ++y)
    {
        uint8_t* row = system.directionalOutput + ptrdiff_t(y) * system.directionalPitch;
        for (uint32_t x = 0; x < data.atlasWidth; ++x)
        {
            const uint32_t texel = EncodeDirection8(system.directionAtlas[size_t(y) * data.atlasWidth + x]);
            for (int c = 0; c < 4; ++c)
                row[size_t(x) * 4 + size_t(c)] = uint8_t(texel >> (8 * c));
        }
    }
    system.outputs->SetOutputWritten(kOutputDirectionalIrradiance, true);
}

void Runtime::PrepareOutput(System& system, int kind, uint8_t*& address, int& pitch)
{
    address = nullptr;
    pitch = 0;
    if (system.outputs == nullptr)
        return;
    uint8_t* prepared = system.outputs->PrepareOutput(kind);
    const int preparedPitch = system.outputs->GetOutputRowPitch(kind);
    // A pitch shorter than a row would write rows over each other: no output then.
    if (prepared != nullptr && preparedPitch > 0 && int64_t(preparedPitch) >= int64_t(system.data.atlasWidth) * 4)
    {
        address = prepared;
        pitch = preparedPitch;
    }
}

void Runtime::SolveSystem(System& system, const std::vector<Light>& lights) const
{
    // Each patch's share of the sky, worked out again only when the sky changed.
    if (system.environmentVersion != m_EnvironmentVersion)
    {
        system.environment.clear();
        if (m_Environment.resolution > 0)
            for (const Patch& patch : system.data.patches)
                system.environment.push_back(EnvironmentIrradiance(m_Environment, patch.normal));
        system.environmentVersion = m_EnvironmentVersion;
    }
    std::vector<Rgb> indirect;
    std::vector<DirectionSum> directions;
    if (m_DirectionalOutput && system.directionFactors.size() != system.formFactors.size())
        system.directionFactors = ComputeDirectionFactors(system.data, system.formFactors);
    SolveRadiosity(system.data, system.formFactors, lights, system.environment, system.emission, m_Bounces, indirect,
                   system.radiosity, m_BounceScale, &system.inputLighting, m_DirectionalOutput ? &directions : nullptr,
                   &system.directionFactors);
    std::fill(system.atlas.begin(), system.atlas.end(), Rgb());
    for (size_t i = 0; i < indirect.size(); ++i)
    {
        const Patch& patch = system.data.patches[i];
        Rgb& texel = system.atlas[size_t(patch.texelY) * system.data.atlasWidth + patch.texelX];
        texel.r += indirect[i].r;
        texel.g += indirect[i].g;
        texel.b += indirect[i].b;
    }
    system.directionAtlas.clear();
    if (!m_DirectionalOutput)
        return;
    std::vector<DirectionSum> texels(system.atlas.size());
    for (size_t i = 0; i < directions.size(); ++i)
    {
        const Patch& patch = system.data.patches[i];
        DirectionSum& texel = texels[size_t(patch.texelY) * system.data.atlasWidth + patch.texelX];
        texel.vector = {texel.vector.x + directions[i].vector.x, texel.vector.y + directions[i].vector.y,
                        texel.vector.z + directions[i].vector.z};
        texel.weight += directions[i].weight;
    }
    system.directionAtlas.reserve(texels.size());
    for (const DirectionSum& texel : texels)
    {
        const float scale = texel.weight > 0.0f ? 1.0f / texel.weight : 0.0f;
        system.directionAtlas.push_back({texel.vector.x * scale, texel.vector.y * scale, texel.vector.z * scale});
    }
}

void Runtime::Update()
{
    std::vector<Light> lights;
    for (const auto& entry : m_Lights)
        lights.push_back(entry.second);
    std::vector<System*> systems;
    for (auto& entry : m_Systems)
    {
        System& system = entry.second;
        PrepareOutput(system, kOutputIrradiance, system.irradianceOutput, system.irradiancePitch);
        system.directionalOutput = nullptr;
        system.directionalPitch = 0;
        if (m_DirectionalOutput)
            PrepareOutput(system, kOutputDirectionalIrradiance, system.directionalOutput, system.directionalPitch);
        systems.push_back(&system);
    }
    // Each system is solved by one worker alone, so the split changes no result.
    const int groupThreads = m_ThreadGroup != nullptr ? std::clamp(m_ThreadGroup->GetThreadCount(), 1, kMaxWorkers) : 0;
    const size_t workers = std::min(size_t(m_ThreadGroup != nullptr ? groupThreads : m_Workers), systems.size());
    auto solveRun = [&](size_t worker) {
        if (worker >= workers)
            return;
        const size_t begin = systems.size() * worker / workers, end = systems.size() * (worker + 1) / workers;
        for (size_t i = begin; i < end; ++i)
        {
            SolveSystem(*systems[i], lights);
            WriteSystemOutput(*systems[i]);
        }
    };
    if (m_ThreadGroup != nullptr && workers > 0)
        m_ThreadGroup->RunOnAllThreads([&](int thread) {
            if (thread >= 0)
                solveRun(size_t(thread));
        });
    else
    {
        std::vector<std::thread> threads;
        for (size_t worker = 1; worker < workers; ++worker)
            threads.emplace_back(solveRun, worker);
        if (workers > 0)
            solveRun(0);
        for (std::thread& thread : threads)
            thread.join();
    }
    for (System* system : systems)
        if (system->outputs != nullptr)
            system->outputs->CommitWrittenOutputs();
    LightProbes();
    ++m_UpdateCount;
}

void Runtime::LightProbes()
{
    for (auto& entry : m_ProbeSets)
    {
        ProbeSet& set = entry.second;
        for (size_t k = 0; k < set.positions.size(); ++k)
        {
            ProbeSH sh;
            for (const auto& systemEntry : m_Systems)
            {
                const System& system = systemEntry.second;
                for (size_t j = 0; j < system.data.patches.size(); ++j)
                {
                    const Patch& patch = system.data.patches[j];
                    const Vec3 v = {set.positions[k].x - patch.position.x, set.positions[k].y - patch.position.y,
                                    set.positions[k].z - patch.position.z};
                    const float r2 = v.x * v.x + v.y * v.y + v.z * v.z;
                    if (!(r2 > 0.0f))
                        continue;
                    const float r = std::sqrt(r2);
                    const float cosine =
                        std::max(0.0f, (patch.normal.x * v.x + patch.normal.y * v.y + patch.normal.z * v.z) / r);
                    const float weight = std::min(1.0f, patch.area * cosine / (kPi * r2));
                    if (!(weight > 0.0f))
                        continue;
                    const Rgb& out = system.radiosity[j];
                    AddProbeLight(sh, {-v.x / r, -v.y / r, -v.z / r}, {out.r * weight, out.g * weight, out.b * weight});
                }
            }
            set.output[k] = sh;
        }
    }
}

const std::vector<Rgb>* Runtime::GetSystemOutput(const Guid& guid) const
{
    const auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? &found->second.atlas : nullptr;
}

const std::vector<Vec3>* Runtime::GetSystemDirectionalOutput(const Guid& guid) const
{
    const auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? &found->second.directionAtlas : nullptr;
}

const std::vector<Rgb>* Runtime::GetSystemInputLighting(const Guid& guid) const
{
    const auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? &found->second.inputLighting : nullptr;
}

const std::vector<ProbeSH>* Runtime::GetProbeOutput(const Guid& guid) const
{
    const auto found = m_ProbeSets.find(guid);
    return found != m_ProbeSets.end() ? &found->second.output : nullptr;
}
} // namespace GIKit
