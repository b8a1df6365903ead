/*
 * Takes the caller's changes on the owning thread, refuses bad ones, and passes the rest to a
 * Worker as commands on m_Queue. The owning side keeps its own record of systems, probe set sizes,
 * lights, environment and settings, so checks and some getters answer without waiting for the
 * queue. Solved results live with the worker, and reading them goes through Drained, which empties
 * the queue first. Update drains the queue, has the worker begin, solve and end, and counts the
 * update.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include "External/GIKit/GIKit.h"
#include "External/GIKit/GIKitChecks.h"

namespace GIKit
{
namespace
{
bool IsUnitChannel(float v) { return v >= 0.0f && v <= 1.0f; }
bool IsLightChannel(float v) { return std::isfinite(v) && v >= 0.0f; }
} // namespace

Runtime::Runtime(RuntimeThreading threading) : m_Queue(threading == RuntimeThreading::kWorkerThread) {}

Runtime::~Runtime() = default;

// Reading m_Worker from the owning thread needs an idle worker, so the queue is flushed first. The
// reference holds good for reading only until the next command is queued; a getter that skipped
// this could read a system while a command changes it.
const Worker& Runtime::Drained() const
{
    m_Queue.Flush();
    return m_Worker;
}

bool Runtime::AddSystem(const Guid& guid, SystemData system)
{
    std::string fault;
    // Both tests come before the factory is asked, so a refused system makes no outputs.
    if (m_Systems.count(guid) != 0 || !CheckSystem(system, fault))
        return false;
    std::unique_ptr<SystemOutputs> outputs =
        m_SystemFactory != nullptr ? m_SystemFactory->CreateSystemOutputs(guid) : nullptr;
    // The record takes a copy because the command below moves the system away to the worker. The
    // captured unique_ptr makes that command move-only, which a std::function could not hold.
    m_Systems[guid].data = system;
    Enqueue([this, guid, system = std::move(system), outputs = std::move(outputs)]() mutable {
        m_Worker.AddSystem(guid, std::move(system), std::move(outputs));
    });
    return true;
}

bool Runtime::RemoveSystem(const Guid& guid)
{
    if (m_Systems.erase(guid) == 0)
        return false;
    Enqueue([this, guid] { m_Worker.RemoveSystem(guid); });
    return true;
}

bool Runtime::SetSystemAlbedo(const Guid& guid, const std::vector<Rgb>& albedo)
{
    const auto found = m_Systems.find(guid);
    if (found == m_Systems.end() || albedo.size() != found->second.data.patches.size())
        return false;
    if (!std::all_of(albedo.begin(), albedo.end(),
                     [](const Rgb& c) { return IsUnitChannel(c.r) && IsUnitChannel(c.g) && IsUnitChannel(c.b); }))
        return false;
    // The record's patches change along with the worker's, so GetSystemData shows the new albedo
    // at once, before the command has run.
    for (size_t i = 0; i < albedo.size(); ++i)
        found->second.data.patches[i].albedo = albedo[i];
    Enqueue([this, guid, albedo] { m_Worker.SetSystemAlbedo(guid, albedo); });
    return true;
}

bool Runtime::SetSystemEmission(const Guid& guid, const std::vector<Rgb>& emission)
{
    // An empty list passes for a system of any size, while a list that is not empty needs one
    // entry a patch. Unlike albedo, emission may exceed 1.
    const auto found = m_Systems.find(guid);
    if (found == m_Systems.end() || (!emission.empty() && emission.size() != found->second.data.patches.size()))
        return false;
    if (!std::all_of(emission.begin(), emission.end(),
                     [](const Rgb& c) { return IsLightChannel(c.r) && IsLightChannel(c.g) && IsLightChannel(c.b); }))
        return false;
    found->second.emission = emission;
    Enqueue([this, guid, emission]() mutable { m_Worker.SetSystemEmission(guid, std::move(emission)); });
    return true;
}

// The pointer leads into the owning side's record, not the worker's, so no flush is needed. It
// ends with RemoveSystem, and null means an unknown GUID, not a system without emission, which
// gives an empty list.
const std::vector<Rgb>* Runtime::GetSystemEmission(const Guid& guid) const
{
    const auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? &found->second.emission : nullptr;
}

bool Runtime::SetSystemVisibility(const Guid& guid, const Visibility& visibility)
{
    const auto found = m_Systems.find(guid);
    // The 0 for an unknown GUID is only a placeholder, as the next test refuses that case before
    // it looks at sizes. A system of 3 patches needs patchCount 3 and 9 bytes.
    const size_t n = found != m_Systems.end() ? found->second.data.patches.size() : 0;
    if (found == m_Systems.end() || visibility.patchCount != n || visibility.visible.size() != n * n)
        return false;
    Enqueue([this, guid, visibility] { m_Worker.SetSystemVisibility(guid, visibility); });
    return true;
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
    m_ProbeSets[guid] = positions.size();
    Enqueue(
        [this, guid, positions = std::move(positions)]() mutable { m_Worker.AddProbeSet(guid, std::move(positions)); });
    return true;
}

bool Runtime::RemoveProbeSet(const Guid& guid)
{
    if (m_ProbeSets.erase(guid) == 0)
        return false;
    Enqueue([this, guid] { m_Worker.RemoveProbeSet(guid); });
    return true;
}

bool Runtime::SetLight(const Guid& guid, const Light& light)
{
    if (!CheckLight(light))
        return false;
    m_Lights.insert(guid);
    Enqueue([this, guid, light] { m_Worker.SetLight(guid, light); });
    return true;
}

bool Runtime::RemoveLight(const Guid& guid)
{
    if (m_Lights.erase(guid) == 0)
        return false;
    Enqueue([this, guid] { m_Worker.RemoveLight(guid); });
    return true;
}

bool Runtime::SetEnvironmentCube(int resolution, std::vector<Rgb> radiance)
{
    if (resolution < 1 || resolution > kMaxEnvironmentResolution ||
        radiance.size() != size_t(resolution) * size_t(resolution) * 6)
        return false;
    // Negative and non-finite channels turn to 0 and the cube is still taken; only a wrong
    // resolution or texel count is refused.
    const auto channel = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
    for (Rgb& texel : radiance)
        texel = {channel(texel.r), channel(texel.g), channel(texel.b)};
    m_Environment.resolution = resolution;
    m_Environment.radiance = std::move(radiance);
    Enqueue([this, environment = m_Environment]() mutable { m_Worker.SetEnvironment(std::move(environment)); });
    return true;
}

void Runtime::RemoveEnvironment()
{
    m_Environment = EnvironmentCube();
    Enqueue([this] { m_Worker.SetEnvironment(EnvironmentCube()); });
}

// m_Settings is replaced before the command runs, so the next setter builds on the newest values
// and compares with them without a flush.
void Runtime::SendSettings(const SolveSettings& settings)
{
    m_Settings = settings;
    Enqueue([this, settings] { m_Worker.SetSettings(settings); });
}

void Runtime::SetBounces(int bounces)
{
    SolveSettings settings = m_Settings;
    settings.bounces = std::clamp(bounces, 0, kMaxBounces);
    // The comparison uses the clamped value: asking for -3 bounces when the setting is already 0
    // sends nothing.
    if (settings.bounces != m_Settings.bounces)
        SendSettings(settings);
}

bool Runtime::SetBounceScale(float scale)
{
    if (!std::isfinite(scale) || scale < 0.0f)
        return false;
    SolveSettings settings = m_Settings;
    settings.bounceScale = scale;
    if (settings.bounceScale != m_Settings.bounceScale)
        SendSettings(settings);
    return true;
}

void Runtime::SetWorkerCount(int workers)
{
    SolveSettings settings = m_Settings;
    settings.workers = std::clamp(workers, 1, kMaxWorkers);
    if (settings.workers != m_Settings.workers)
        SendSettings(settings);
}

void Runtime::SetThreadGroup(IThreadGroup* group)
{
    SolveSettings settings = m_Settings;
    settings.threadGroup = group;
    if (settings.threadGroup != m_Settings.threadGroup)
        SendSettings(settings);
}

void Runtime::SetOutputEncoding(float range, float alphaExponent, float scale)
{
    SolveSettings settings = m_Settings;
    // A bad range or exponent leaves the old one in place, but a bad scale becomes 0.
    if (range > 0.0f && std::isfinite(range))
        settings.outputRange = range;
    if (alphaExponent > 0.0f && std::isfinite(alphaExponent))
        settings.outputAlphaExponent = alphaExponent;
    settings.outputScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
    // The engine sets it every frame: only a new encoding reaches the worker (and solves again).
    if (ChangesOutputs(m_Settings, settings))
        SendSettings(settings);
}

void Runtime::SetDirectionalOutput(bool directional)
{
    SolveSettings settings = m_Settings;
    settings.directionalOutput = directional;
    if (settings.directionalOutput != m_Settings.directionalOutput)
        SendSettings(settings);
}

void Runtime::SetUpdateCounters(int counter)
{
    Enqueue([this, counter] { m_Worker.SetUpdateCounters(counter); });
}

int Runtime::GetSystemUpdateCounter(const Guid& guid) const
{
    const BaseSystem* system = Drained().FindSystem(guid);
    return system != nullptr ? system->GetUpdateCounter() : 0;
}

size_t Runtime::CountSystemsDue() const { return Drained().CountSystemsDue(); }

void Runtime::Update()
{
    // With the queue drained the worker touches nothing, so the owning thread may pick the
    // systems and ask their outputs where to write; the solve itself is the worker's command.
    m_Queue.Flush();
    m_Worker.BeginUpdate();
    Enqueue([this] { m_Worker.Solve(); });
    // This second flush waits for the solve, since EndUpdate runs on the owning thread and must
    // not overlap it.
    m_Queue.Flush();
    m_Worker.EndUpdate();
    ++m_UpdateCount;
}

UpdateStatistics Runtime::GetLastUpdateStatistics() const { return Drained().GetLastUpdate(); }

// The GUID is looked up when the command runs, not when it is queued. If the worker then has no
// such system, the command is dropped and the caller is not told.
void Runtime::EnqueueSystemCommand(const Guid& guid, std::function<void(BaseSystem&)> command)
{
    Enqueue([this, guid, command = std::move(command)] {
        if (BaseSystem* system = m_Worker.FindSystem(guid))
            command(*system);
    });
}

void Runtime::EnqueueProbeSetCommand(const Guid& guid, std::function<void(BaseProbeSet&)> command)
{
    Enqueue([this, guid, command = std::move(command)] {
        if (BaseProbeSet* set = m_Worker.FindProbeSet(guid))
            command(*set);
    });
}

void Runtime::EnqueueWorkerCommand(std::function<void(Worker&)> command)
{
    Enqueue([this, command = std::move(command)] { command(m_Worker); });
}

// The pointer leads into the worker's own system, so use it before queueing anything further: a
// later Update or RemoveSystem may change or end what it points to.
const std::vector<Rgb>* Runtime::GetSystemOutput(const Guid& guid) const
{
    const BaseSystem* system = Drained().FindSystem(guid);
    return system != nullptr ? &system->GetAtlas() : nullptr;
}

const std::vector<Vec3>* Runtime::GetSystemDirectionalOutput(const Guid& guid) const
{
    const BaseSystem* system = Drained().FindSystem(guid);
    return system != nullptr ? &system->GetDirectionAtlas() : nullptr;
}

const std::vector<Rgb>* Runtime::GetSystemInputLighting(const Guid& guid) const
{
    const BaseSystem* system = Drained().FindSystem(guid);
    return system != nullptr ? &system->GetInputLighting() : nullptr;
}

const std::vector<ProbeSH>* Runtime::GetProbeOutput(const Guid& guid) const
{
    const BaseProbeSet* set = Drained().FindProbeSet(guid);
    return set != nullptr ? &set->GetOutput() : nullptr;
}
} // namespace GIKit
