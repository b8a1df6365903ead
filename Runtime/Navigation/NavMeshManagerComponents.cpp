/*
 * Keeps the lists of registered components and runs the two frame passes over them. UpdateAgents
 * brings in finished carving, refreshes the links, then moves the crowd and writes transforms;
 * UpdateObstaclesAndCarving later decides how each obstacle acts and starts the next carving jobs.
 * A component holds its own index into its list, and removal moves the last entry into the gap, so
 * list order is not stable. Loading a mesh calls RetryAgentsOutsideCrowd, and tearing it down
 * calls DetachAll; neither changes who is registered.
 */
#include "Runtime/Navigation/NavMeshManager.h"
#include <algorithm>
#include <vector>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "External/NavigationKit/CrowdManager.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "External/NavigationKit/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

// The manager's side of the agent, obstacle and off-mesh link components: their lists, the
// crowd's leaving and rejoining as meshes come and go, and the two frame passes.

void NavMeshManager::RetryAgentsOutsideCrowd()
{
    // Iterating over a copy keeps the loop valid should joining the crowd change the list.
    for (NavMeshAgent* agent : std::vector<NavMeshAgent*>(m_Agents))
    {
        if (!agent->IsOnNavMesh())
            agent->AddToCrowd();
    }
}

// Agents and links stay registered, so a later mesh can take them up again.
void NavMeshManager::DetachAll()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->LeaveCrowd();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->RemoveConnection();
}

namespace
{
// Removes entry index by moving the last entry into its place; the moved entry learns its index.
template<class T> void RemoveSwapped(std::vector<T*>& list, int& index)
{
    // Covers -1, a stale index and an empty list, so unregistering twice is harmless.
    if (index < 0 || size_t(index) >= list.size())
    {
        index = -1;
        return;
    }
    list[size_t(index)] = list.back();
    // Removing A at 0 from {A, B, C} puts C in slot 0 and tells it so, leaving {C, B}.
    list[size_t(index)]->ManagerIndex() = index;
    list.pop_back();
    // This comes last because removing the final entry makes the line above write the old index
    // back into the very component being removed.
    index = -1;
}

// Borrows the caller's arrays and lives on its stack, so the jobs must be finished before
// UpdateCrowd returns.
struct TransformJobs
{
    NavMeshAgent* const* agents;
    int* masks;
    float dt;
    int starts[kMaxTransformJobs + 1];
};

void WriteAgentTransforms(void* userData, unsigned job)
{
    TransformJobs& jobs = *static_cast<TransformJobs*>(userData);
    // The ranges of different jobs do not overlap, so writing masks needs no lock.
    for (int i = jobs.starts[job]; i < jobs.starts[job + 1]; ++i)
        jobs.masks[i] = jobs.agents[i]->UpdateTransform(jobs.dt);
}

void WarnAgentBesideObstacle(Kavri::GameObject* gameObject)
{
    WarningStringObject("NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to "
                        "errorneous behavior.",
                        gameObject->GetInstanceID());
}
} // namespace

int SplitTransformJobs(int agentCount, int starts[kMaxTransformJobs + 1])
{
    // The cap is reached at 150 agents. With no agents there is still one job, of size 0.
    const int jobs = std::min(agentCount / 10 + 1, kMaxTransformJobs);
    int remaining = agentCount;
    starts[0] = 0;
    for (int k = 0; k < jobs; ++k)
    {
        // Dividing what is left by the jobs left gives the remainder to later jobs. 25 agents make
        // 3 jobs of 8, 8 and 9, so starts becomes 0, 8, 16, 25.
        const int size = remaining / (jobs - k);
        starts[k + 1] = starts[k] + size;
        remaining -= size;
    }
    return jobs;
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& index)
{
    index = int(m_Agents.size());
    m_Agents.push_back(&agent);
    if (Kavri::GameObject* gameObject = agent.GetGameObjectPtr())
    {
        const NavMeshObstacle* obstacle = gameObject->QueryComponent<NavMeshObstacle>();
        // An index of -1 means the obstacle is not registered. RegisterObstacle makes the mirrored
        // check, so whichever component registers second gives the warning.
        if (obstacle != nullptr && const_cast<NavMeshObstacle*>(obstacle)->ManagerIndex() != -1)
            WarnAgentBesideObstacle(gameObject);
    }
}

void NavMeshManager::UnregisterAgent(int& index) { RemoveSwapped(m_Agents, index); }

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& index)
{
    index = int(m_Obstacles.size());
    // Both handles start at -1; UpdateObstaclesAndCarving later adds the obstacle to carving or to
    // the crowd.
    m_Obstacles.push_back(NavMeshObstacleEntry{&obstacle, -1, -1});
    if (Kavri::GameObject* gameObject = obstacle.GetGameObjectPtr())
    {
        const NavMeshAgent* agent = gameObject->QueryComponent<NavMeshAgent>();
        if (agent != nullptr && const_cast<NavMeshAgent*>(agent)->ManagerIndex() != -1)
            WarnAgentBesideObstacle(gameObject);
    }
}

void NavMeshManager::UnregisterObstacle(int& index)
{
    if (index < 0 || size_t(index) >= m_Obstacles.size())
    {
        index = -1;
        return;
    }
    // The handles are released before the entry is overwritten, since it is their only record
    // here. The moved entry brings its own handles along.
    if (m_Carving != nullptr && m_Obstacles[size_t(index)].carvingHandle != -1)
        m_Carving->RemoveObstacle(m_Obstacles[size_t(index)].carvingHandle);
    if (m_Crowd != nullptr && m_Obstacles[size_t(index)].crowdHandle != -1)
        m_Crowd->RemoveObstacle(m_Obstacles[size_t(index)].crowdHandle);
    m_Obstacles[size_t(index)] = m_Obstacles.back();
    m_Obstacles[size_t(index)].obstacle->ManagerIndex() = index;
    m_Obstacles.pop_back();
    index = -1;
}

int NavMeshManager::CarvingVersionOf(const NavMeshObstacle& obstacle) const { return obstacle.GetCarvingVersion(); }

void NavMeshManager::CarveShapeOf(const NavMeshObstacle& obstacle, CarveShape& shape) const
{
    obstacle.GetCarveShape(shape);
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& index)
{
    index = int(m_OffMeshLinks.size());
    m_OffMeshLinks.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(int& index) { RemoveSwapped(m_OffMeshLinks, index); }

void NavMeshManager::UpdateAgents(float deltaTime)
{
    // No query means no mesh, so neither the links nor the crowd are updated.
    if (m_Query == nullptr)
        return;
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    // Agents crossing a link's connection go on with the connection the link remakes.
    std::vector<std::pair<NavMeshAgent*, int32_t>> onLinks;
    // The link ids are noted before the links update, because a remade connection has a new
    // reference and the old one could no longer be resolved to its link. Connections with user id
    // 0 are passed over.
    for (NavMeshAgent* agent : m_Agents)
    {
        const CrowdOffMeshState* state =
            m_Crowd != nullptr ? m_Crowd->GetOffMeshState(agent->GetCrowdHandle()) : nullptr;
        int32_t userId = 0;
        if (state != nullptr && state->ref != 0 && !NavStatusFailed(m_NavMesh->OffMeshUserId(state->ref, userId)) &&
            userId != 0)
            onLinks.emplace_back(agent, userId);
    }
    // A copy is walked so that changes to the list during an update cannot upset the loop.
    for (OffMeshLink* link : std::vector<OffMeshLink*>(m_OffMeshLinks))
    {
        if (Kavri::IsWorldPlaying)
            link->UpdateAuto();
        else
            link->UpdatePositions();
    }
    for (const auto& [agent, userId] : onLinks)
    {
        Object* owner = Object::IDToPointer(userId);
        // The id may by now belong to nothing or to another kind of object, so the type is checked
        // before the cast.
        if (owner != nullptr && owner->IsDerivedFrom(ClassID(OffMeshLink)))
        {
            const PolyRef ref = static_cast<OffMeshLink*>(owner)->GetConnectionRef();
            if (ref != 0)
                agent->SetCurrentOffMeshLinkRef(ref);
        }
    }
    UpdateCrowd(deltaTime);
}

void NavMeshManager::UpdateCrowd(float deltaTime)
{
    if (deltaTime == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
        return;
    m_Crowd->Update(deltaTime);
    // The transforms are written by jobs of consecutive agents; each job touches only its own.
    std::vector<int> masks(m_Agents.size());
    TransformJobs jobs{m_Agents.data(), masks.data(), deltaTime, {}};
    const int jobCount = SplitTransformJobs(int(m_Agents.size()), jobs.starts);
    JobGroupID group;
    ScheduleJobForEach(group, &WriteAgentTransforms, &jobs, unsigned(jobCount), nullptr);
    // Waiting here is essential: the jobs use locals of this function, and the loop below reads
    // the masks they write.
    SyncJobGroup(group);
    // An agent does not react to its own movement.
    NavMeshAgent::IgnoreTransformChanges(true);
    // Change notices can run other components' code, which might register or remove agents. The
    // copy keeps the order that masks was filled in.
    const std::vector<NavMeshAgent*> agents(m_Agents);
    for (size_t i = 0; i < agents.size(); ++i)
    {
        // A mask of 0 means there is no change to announce.
        if (masks[i] == 0 || agents[i]->GetGameObjectPtr() == nullptr)
            continue;
        if (Transform* transform = agents[i]->GetGameObject().QueryComponent<Transform>())
            transform->SendTransformChanged(masks[i]);
    }
    // Must be reached after every pass that switched it on, or agents would go on ignoring moves
    // made by others.
    NavMeshAgent::IgnoreTransformChanges(false);
}

void NavMeshManager::UpdateObstaclesAndCarving(float deltaTime)
{
    for (NavMeshObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        // The moving state is refreshed first because the choice below depends on it.
        obstacle.UpdateMovingState(deltaTime);
        // An obstacle either cuts the mesh (carving and standing still) or is avoided by the crowd.
        const bool carves = obstacle.GetCarving() && !obstacle.IsMoving();
        // Testing the handle against -1 limits adding and removing to the moment the obstacle's
        // role changes.
        if (m_Carving != nullptr && carves && entry.carvingHandle == -1)
            m_Carving->AddObstacle(obstacle, entry.carvingHandle);
        else if (m_Carving != nullptr && !carves && entry.carvingHandle != -1)
            m_Carving->RemoveObstacle(entry.carvingHandle);
        if (m_Crowd == nullptr)
            continue;
        if (!carves)
        {
            // If the crowd has no room, the handle stays unusable and the obstacle is tried again
            // on the next pass.
            if (entry.crowdHandle == -1 && !m_Crowd->AddObstacle(entry.crowdHandle))
                continue;
            Vector3f center, axes[3];
            obstacle.GetWorldCenterAndAxes(center, axes);
            // Motion and shape are sent on each pass while the crowd avoids the obstacle, so
            // movement and scaling reach it without a separate signal.
            m_Crowd->SetObstacleMotion(entry.crowdHandle, center, obstacle.GetVelocity());
            m_Crowd->SetObstacleShape(entry.crowdHandle, obstacle.GetShape(), obstacle.GetScaledExtents(), axes);
        }
        else if (entry.crowdHandle != -1)
            m_Crowd->RemoveObstacle(entry.crowdHandle);
    }
    if (m_Carving == nullptr)
        return;
    // Gathering follows the loop so that obstacles added or removed just now count, and precedes
    // scheduling, which works on the tiles found dirty.
    m_Carving->GatherDirtyTiles();
    m_Carving->ScheduleCarveJobs();
    if (!Kavri::IsWorldPlaying)
        m_Carving->ApplyCarveResults();
}
