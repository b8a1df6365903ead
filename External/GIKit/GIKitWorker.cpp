/*
 * Keeps the tables of systems, probe sets and lights, and turns changes to them into solve
 * requests that the next update serves. A change to the set of systems rebuilds the occluders
 * first and the links between systems after, since links are tested against the occluders. An
 * update runs BeginUpdate, Solve and EndUpdate in that order: pick groups of linked systems and
 * their output addresses, solve and write the groups in parallel and then light the probe sets,
 * commit. Raw pointers to systems are held across the three steps, so no system may be removed in
 * between.
 */
#include "External/GIKit/GIKitWorker.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include "External/GIKit/GIKitSolve.h"

namespace GIKit
{
// Compares the floats exactly, so the slightest change counts. The worker count and thread group
// are left out, as one thread solves each group whole. A new setting that affects results must be
// added here, or systems at counter 0 keep their old output.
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

// Overwrites pending requests too: 0 cancels a solve already asked for, -1 asks for one, and 3 has
// three updates solve the object.
void Worker::SetUpdateCounters(int counter)
{
    for (auto& entry : m_Systems)
        entry.second->SetUpdateCounter(counter);
    for (auto& entry : m_ProbeSets)
        entry.second->SetUpdateCounter(counter);
}

// Looks at each system's own counter only. BeginUpdate also draws in systems linked to a due one:
// with two linked systems at -1 and 0 this gives 1, and the update solves both.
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

// The first system under a GUID wins; a second add is dropped with its data and outputs. The new
// system needs no request, as its counter starts at -1.
void Worker::AddSystem(const Guid& guid, SystemData data, std::unique_ptr<SystemOutputs> outputs)
{
    if (m_Systems.count(guid) != 0)
        return;
    m_Systems[guid] = std::make_unique<BaseSystem>(guid, std::move(data), std::move(outputs));
    // The system must be in the table by now, so that its own patches are among the occluders the
    // links are then tested against.
    RebuildOccluders();
    LinkAddedSystem(guid);
}

// Works incrementally: added patches can only hide views, so existing links are thinned instead of
// computed again. Factors between the new system and each other one are computed in both
// directions, as a factor is stored with its receiver.
void Worker::LinkAddedSystem(const Guid& guid)
{
    BaseSystem& added = *m_Systems[guid];
    for (auto& [otherGuid, other] : m_Systems)
    {
        if (otherGuid == guid)
            continue;
        // Its patches may come between two systems that saw each other.
        for (auto link = other->m_CrossFactors.begin(); link != other->m_CrossFactors.end();)
        {
            const BaseSystem* sender = FindSystem(link->first);
            if (sender != nullptr && DropHiddenCrossFactors(other->m_Data, sender->m_Data, m_Occluders, link->second))
                other->RequestSolve();
            // A link left without factors is erased, because SystemsSeeingEachOther takes the mere
            // entry as a link and would group the two systems for nothing.
            link = link->second.empty() ? other->m_CrossFactors.erase(link) : std::next(link);
        }
        std::vector<CrossFactor> to = ComputeCrossFactors(added.m_Data, other->m_Data, &m_Occluders);
        std::vector<CrossFactor> from = ComputeCrossFactors(other->m_Data, added.m_Data, &m_Occluders);
        if (!to.empty())
            added.m_CrossFactors[otherGuid] = std::move(to);
        if (!from.empty())
        {
            other->m_CrossFactors[guid] = std::move(from);
            other->RequestSolve();
        }
    }
}

void Worker::RemoveSystem(const Guid& guid)
{
    if (m_Systems.erase(guid) == 0)
        return;
    RequestSolveOfAllProbeSets(); // its light leaves the probes
    RebuildOccluders();
    // Views the removed patches had hidden may open again, and dropped factors are kept nowhere,
    // so all links are computed afresh. This also clears links to the erased GUID.
    LinkSystemsThatSeeEachOther();
}

void Worker::LinkSystemsThatSeeEachOther()
{
    for (auto& [receiverGuid, receiver] : m_Systems)
    {
        std::map<Guid, std::vector<CrossFactor>> links;
        for (const auto& [senderGuid, sender] : m_Systems)
        {
            if (senderGuid == receiverGuid)
                continue;
            std::vector<CrossFactor> factors = ComputeCrossFactors(receiver->m_Data, sender->m_Data, &m_Occluders);
            if (!factors.empty())
                links[senderGuid] = std::move(factors);
        }
        // Links that come out the same ask for nothing here, so systems at rest stay at rest.
        if (!SameLinks(links, receiver->m_CrossFactors))
        {
            receiver->m_CrossFactors = std::move(links);
            receiver->RequestSolve();
        }
    }
}

bool Worker::SameLinks(const std::map<Guid, std::vector<CrossFactor>>& a,
                       const std::map<Guid, std::vector<CrossFactor>>& b)
{
    // Sizes are compared first, as std::equal with one iterator into b reads as many entries there
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && x.second.size() == y.second.size() &&
                      std::equal(x.second.begin(), x.second.end(), y.second.begin(),
                                 [](const CrossFactor& p, const CrossFactor& q) {
                                     return p.receiver == q.receiver && p.sender == q.sender && p.factor == q.factor;
                                 });
           });
}

std::vector<std::vector<BaseSystem*>> Worker::SystemsSeeingEachOther()
{
    // Each system's group is the first system of it in GUID order; links count both ways.
    std::map<Guid, Guid> group;
    for (const auto& entry : m_Systems)
        group[entry.first] = entry.first;
    // Follows parents up to the group's first system and stores the answer on the way back. With 3
    // under 2 and 2 under 1, root(3) returns 1 and leaves 3 directly under 1.
    std::function<Guid(const Guid&)> root = [&](const Guid& guid) {
        const Guid parent = group[guid];
        return parent == guid ? guid : (group[guid] = root(parent));
    };
    for (const auto& [guid, system] : m_Systems)
        for (const auto& link : system->m_CrossFactors)
        {
            const Guid a = root(guid), b = root(link.first);
            // Hanging the larger root under the smaller keeps the lowest GUID as root. If 2 links
            // to 3 and 3 links to 1, first 3 goes under 2, then 2, by now the root of 3, goes
            // under 1, and all three share root 1.
            if (a != b)
                group[std::max(a, b)] = std::min(a, b);
        }
    std::map<Guid, std::vector<BaseSystem*>> members;
    for (const auto& [guid, system] : m_Systems)
        members[root(guid)].push_back(system.get());
    std::vector<std::vector<BaseSystem*>> groups;
    for (auto& entry : members)
        groups.push_back(std::move(entry.second));
    return groups;
}

void Worker::RebuildOccluders()
{
    std::vector<const SystemData*> systems;
    for (const auto& entry : m_Systems)
        systems.push_back(&entry.second->m_Data);
    m_Occluders.Build(systems);
    // New occluders can change which patches a light gets to, so systems within reach of a light
    // are asked; one such light is enough.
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
    // Starts from freshly computed form factors, so a new visibility replaces the last one instead
    // of multiplying onto it. A value of 255 keeps a factor whole, 51 leaves a fifth of it and 0
    // removes it.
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
    // The light's former state matters too: a system it reached before but no longer reaches must
    // be solved again to lose its light. The table is therefore overwritten only after the loop.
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
    // Asked before the erase, while the light's data can still tell which systems lose its
    // contribution.
    for (auto& entry : m_Systems)
        if (LightReaches(old->second, entry.second->m_Data))
            entry.second->RequestSolve();
    m_Lights.erase(old);
}

void Worker::SetEnvironment(EnvironmentCube environment)
{
    m_Environment = std::move(environment);
    // Outdates the sky each system has cached; SolveSystems makes it again when the versions
    // differ. This count starts at 1 and a system's at 0, so a new system cannot match by chance.
    ++m_EnvironmentVersion;
    RequestSolveOfAllSystems();
}

void Worker::SetSettings(const SolveSettings& settings)
{
    // Compared before the assignment, while the former settings are still held.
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
    m_SolvingGroups.clear();
    // Systems that see each other are solved together: one due asks the others of its group.
    for (std::vector<BaseSystem*>& group : SystemsSeeingEachOther())
    {
        if (std::none_of(group.begin(), group.end(),
                         [](const BaseSystem* system) { return system->m_Counter.IsDue(); }))
            continue;
        for (BaseSystem* system : group)
        {
            // Raises a counter of 0 to -1 and leaves others alone. A group with counters 2 and 0
            // is solved whole, and CountSolve then leaves 1 and 0.
            system->RequestSolve();
            PrepareOutput(*system, kOutputIrradiance, system->m_IrradianceOutput, system->m_IrradiancePitch);
            system->m_DirectionalOutput = nullptr;
            system->m_DirectionalPitch = 0;
            if (m_Settings.directionalOutput)
                PrepareOutput(*system, kOutputDirectionalIrradiance, system->m_DirectionalOutput,
                              system->m_DirectionalPitch);
            m_Solving.push_back(system);
        }
        m_SolvingGroups.push_back(std::move(group));
    }
}

void Worker::Solve()
{
    std::vector<Light> lights;
    for (const auto& entry : m_Lights)
        lights.push_back(entry.second);
    const std::vector<BaseSystem*>& systems = m_Solving;
    const std::vector<std::vector<BaseSystem*>>& groups = m_SolvingGroups;
    IThreadGroup* group = m_Settings.threadGroup;
    const int groupThreads = group != nullptr ? std::clamp(group->GetThreadCount(), 1, kMaxSolveThreads) : 0;
    // More threads than groups would find nothing to do. Without a thread group, 8 workers and 3
    // groups make three solving threads: two started here and the calling one.
    const size_t workers = std::min(size_t(group != nullptr ? groupThreads : m_Settings.workers), groups.size());
    // Each thread takes the next group of systems not yet taken until none is left, so a thread
    // the machine holds back leaves its share to the others; each group is solved by one thread
    // alone, so the results are the same whoever takes it.
    std::atomic<size_t> next{0};
    auto solveSome = [&](size_t) {
        // fetch_add hands out each index once, and relaxed order is enough for that: groups and
        // lights are complete before the threads begin, and results are read only after all have
        // finished.
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < groups.size();
             i = next.fetch_add(1, std::memory_order_relaxed))
        {
            SolveSystems(groups[i], lights);
            for (BaseSystem* solved : groups[i])
                WriteSystemOutput(*solved);
        }
    };
    // The task runs on all the group's threads even when there are fewer groups of systems; a
    // thread that finds no index left simply returns.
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
    // Asked after the systems' radiosity is final and before the loop below, so the sets are lit
    // within this same update.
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
    // Commits once a system, after both kinds of output, and also when its outputs gave no address
    // this update.
    for (BaseSystem* system : m_Solving)
        if (system->m_Outputs != nullptr)
            system->m_Outputs->CommitWrittenOutputs();
    m_Solving.clear();
    m_SolvingGroups.clear();
}

void Worker::WriteSystemOutput(BaseSystem& system) const
{
    if (system.m_Outputs == nullptr)
        return;
    const SystemData& data = system.m_Data;
    // Without an irradiance address this loop does not run, yet the directions below can still be
    // written.
    for (uint32_t y = 0; system.m_IrradianceOutput != nullptr && y < data.atlasHeight; ++y)
    {
        uint8_t* row = system.m_IrradianceOutput + ptrdiff_t(y) * system.m_IrradiancePitch;
        for (uint32_t x = 0; x < data.atlasWidth; ++x)
        {
            const Rgb& value = system.m_Atlas[size_t(y) * data.atlasWidth + x];
            // Applied on the way out only, so m_Atlas keeps the unscaled values GetAtlas returns.
            const float scale = m_Settings.outputScale;
            const uint32_t texel = EncodeRgbm8({value.r * scale, value.g * scale, value.b * scale},
                                               m_Settings.outputRange, m_Settings.outputAlphaExponent);
            // Stores the lowest byte first: a texel of 0x04030201 becomes 1, 2, 3, 4 on any
            // machine. Row bytes past atlasWidth x 4 are left untouched.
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

void Worker::SolveSystems(const std::vector<BaseSystem*>& systems, const std::vector<Light>& lights) const
{
    const bool directional = m_Settings.directionalOutput;
    std::vector<RadiositySystem> group(systems.size());
    // Cross factors name their sender by GUID, the group solve by position in the group; this
    // table translates. It is filled before the main loop because a system may link to one later
    // in the list.
    std::map<Guid, size_t> indices;
    for (size_t s = 0; s < systems.size(); ++s)
        indices[systems[s]->m_Guid] = s;
    for (size_t s = 0; s < systems.size(); ++s)
    {
        BaseSystem& system = *systems[s];
        // Each patch's share of the sky, worked out again only when the sky changed.
        if (system.m_EnvironmentVersion != m_EnvironmentVersion)
        {
            system.m_Environment.clear();
            if (m_Environment.resolution > 0)
                for (const Patch& patch : system.m_Data.patches)
                    system.m_Environment.push_back(EnvironmentIrradiance(m_Environment, patch.normal));
            system.m_EnvironmentVersion = m_EnvironmentVersion;
        }
        // SetSystemVisibility empties this list, so the sizes differ and the next directional
        // solve makes it again.
        if (directional && system.m_DirectionFactors.size() != system.m_FormFactors.size())
            system.m_DirectionFactors = ComputeDirectionFactors(system.m_Data, system.m_FormFactors);
        RadiositySystem& member = group[s];
        // The member borrows the system's own arrays, which must stay in place until the group
        // solve returns.
        member.system = &system.m_Data;
        member.formFactors = &system.m_FormFactors;
        member.directionFactors = &system.m_DirectionFactors;
        member.environment = &system.m_Environment;
        member.emission = &system.m_Emission;
        for (const auto& [sender, factors] : system.m_CrossFactors)
        {
            const auto found = indices.find(sender);
            if (found != indices.end())
                member.crossings.push_back({found->second, &factors});
        }
    }
    SolveRadiosityGroup(group, lights, m_Settings.bounces, m_Settings.bounceScale, directional, &m_Occluders);
    for (size_t s = 0; s < systems.size(); ++s)
    {
        BaseSystem& system = *systems[s];
        // Kept for LightProbeSet, which also reads it in later updates that do not solve this
        // system.
        system.m_Radiosity = std::move(group[s].radiosity);
        system.m_InputLighting = std::move(group[s].inputLighting);
        StoreSolve(system, group[s].indirect, group[s].directions, directional);
    }
}

void Worker::StoreSolve(BaseSystem& system, const std::vector<Rgb>& indirect,
                        const std::vector<DirectionSum>& directions, bool directional)
{
    const uint32_t width = system.m_Data.atlasWidth;
    // Cleared first because patches are added in: those sharing a texel sum up, and texels without
    // a patch stay black.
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
        // Vectors and weights are summed apart and divided once: sums of (0, 3, 0) and 4 give (0,
        // 0.75, 0). A texel without weight gets the zero vector instead of a division by zero.
        const float scale = texel.weight > 0.0f ? 1.0f / texel.weight : 0.0f;
        system.m_DirectionAtlas.push_back({texel.vector.x * scale, texel.vector.y * scale, texel.vector.z * scale});
    }
}

void Worker::LightProbeSet(BaseProbeSet& set) const
{
    // Each probe is summed from zero over the patches of every solved system, not just those of
    // this update, so repeated lighting does not pile up.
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
                // A probe exactly on a patch has no direction to it, and r would divide by zero.
                // Written this way round, the test skips a NaN as well.
                if (!(r2 > 0.0f))
                    continue;
                const float r = std::sqrt(r2);
                // A probe behind the patch gets 0, as a patch lights only the side its normal
                // faces.
                const float cosine =
                    std::max(0.0f, (patch.normal.x * v.x + patch.normal.y * v.y + patch.normal.z * v.z) / r);
                // An area of 1 seen head-on from distance 2 gives 1 / (pi x 4), about 0.08. At
                // distance 0.1 the formula gives about 31.8, so the cap keeps a probe from
                // receiving more than the patch sends out.
                const float weight = std::min(1.0f, patch.area * cosine / (kPi * r2));
                if (!(weight > 0.0f))
                    continue;
                const Rgb& out = system.m_Radiosity[j];
                // v runs from patch to probe, so the negated unit vector points to where the light
                // comes from.
                AddProbeLight(sh, {-v.x / r, -v.y / r, -v.z / r}, {out.r * weight, out.g * weight, out.b * weight});
            }
        }
        set.m_Output[k] = sh;
    }
}
} // namespace GIKit
