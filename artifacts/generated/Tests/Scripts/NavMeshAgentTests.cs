using KavriEngine;

namespace KavriBindingTests
{
    // Scripts driving the navigation components: an agent sent across the floor the test loads, its
    // settings, refusals off the mesh, obstacles and off-mesh links.
    public static class NavMeshAgentTests
    {
        static NavMeshAgent s_Walker;

        static string Round(float value)
        {
            return float.IsInfinity(value) ? "inf" : value.ToString("F1");
        }

        static string Round(Vector3 value)
        {
            return "(" + Round(value.x) + " " + Round(value.z) + ")";
        }

        // An agent placed at (2, 2) asked to walk to (8, 8); the test runs the frames.
        public static string SendWalker()
        {
            GameObject walker = new GameObject("walker");
            walker.transform.position = new Vector3(2, 0, 2);
            s_Walker = walker.AddComponent<NavMeshAgent>();
            s_Walker.speed = 5;
            return s_Walker.isOnNavMesh + " " + s_Walker.SetDestination(new Vector3(8, 0, 8)) + " " +
                   s_Walker.pathPending + " " + Round(s_Walker.destination);
        }

        // After the frames: where the walker stands and what is left of its path.
        public static string WalkerArrived()
        {
            string seen = Round(s_Walker.transform.position) + " " + Round(s_Walker.remainingDistance) + " " +
                          s_Walker.hasPath + " " + s_Walker.pathStatus;
            NavMeshPath path = new NavMeshPath();
            seen += " | " + s_Walker.CalculatePath(new Vector3(2, 0, 8), path) + " " + path.status;
            NavMeshHit hit;
            seen += " | " + s_Walker.FindClosestEdge(out hit) + " " + Round(hit.distance);
            s_Walker.ResetPath();
            seen += " | " + s_Walker.hasPath;
            Object.Destroy(s_Walker.gameObject);
            return seen;
        }

        // Settings kept in range; the area costs of the agent and of the project.
        public static string Settings()
        {
            GameObject holder = new GameObject("settings");
            holder.transform.position = new Vector3(5, 0, 5);
            NavMeshAgent agent = holder.AddComponent<NavMeshAgent>();
            agent.avoidancePriority = 120;
            agent.speed = -1;
            agent.radius = 0;
            agent.areaMask = 5;
            agent.SetAreaCost(3, 4.5f);
            string seen = agent.avoidancePriority + " " + Round(agent.speed) + " " + (agent.radius > 0) + " " +
                          agent.walkableMask + " " + agent.GetAreaCost(3) + " " + agent.GetLayerCost(3);
            NavMesh.avoidancePredictionTime = -1;
            NavMesh.pathfindingIterationsPerFrame = -5;
            seen += " | " + NavMesh.avoidancePredictionTime + " " + NavMesh.pathfindingIterationsPerFrame;
            Object.Destroy(holder);
            return seen;
        }

        // Numbers that are no numbers, refused field by field with the values set before kept;
        // sizes and offsets beyond their ranges clamped; the same for an obstacle and a link.
        public static string HostileSettings()
        {
            GameObject holder = new GameObject("hostile");
            holder.transform.position = new Vector3(5, 0, 5);
            NavMeshAgent agent = holder.AddComponent<NavMeshAgent>();
            agent.speed = 2;
            agent.radius = 0.5f;
            agent.height = 2;
            agent.acceleration = 8;
            agent.angularSpeed = 120;
            agent.stoppingDistance = 1;
            agent.baseOffset = 0.5f;
            NavMeshObstacle obstacle = holder.AddComponent<NavMeshObstacle>();
            obstacle.radius = 1;
            obstacle.height = 3;
            OffMeshLink link = holder.AddComponent<OffMeshLink>();
            link.costOverride = 4;
            float[] hostile = { float.NaN, float.PositiveInfinity, float.NegativeInfinity };
            foreach (float value in hostile)
            {
                agent.speed = value;
                agent.radius = value;
                agent.height = value;
                agent.acceleration = value;
                agent.angularSpeed = value;
                agent.stoppingDistance = value;
                agent.baseOffset = value;
                obstacle.radius = value;
                obstacle.height = value;
                obstacle.size = new Vector3(1, value, 1);
                link.costOverride = value;
            }
            string seen = Round(agent.speed) + " " + Round(agent.radius) + " " + Round(agent.height) + " " +
                          Round(agent.acceleration) + " " + Round(agent.angularSpeed) + " " +
                          Round(agent.stoppingDistance) + " " + Round(agent.baseOffset) + " " + Round(obstacle.radius) +
                          " " + Round(obstacle.height) + " " + Round(link.costOverride);
            agent.baseOffset = 1e30f;
            agent.speed = -3;
            obstacle.radius = -1;
            seen += " | " + Round(agent.baseOffset) + " " + Round(agent.speed) + " " + Round(obstacle.radius);
            Object.Destroy(holder);
            return seen;
        }

        // An agent away from the mesh: refused operations answer neutrally.
        public static string OffTheMesh()
        {
            GameObject holder = new GameObject("lost");
            holder.transform.position = new Vector3(50, 0, 50);
            NavMeshAgent agent = holder.AddComponent<NavMeshAgent>();
            string seen = agent.isOnNavMesh + " " + agent.SetDestination(Vector3.zero) + " " +
                          Round(agent.remainingDistance) + " " + agent.pathStatus + " " +
                          agent.nextOffMeshLinkData.valid;
            seen += " " + agent.Warp(new Vector3(5, 0, 5)) + " " + agent.isOnNavMesh;
            Object.Destroy(holder);
            return seen;
        }

        // An obstacle's sizes and a link's settings and ends.
        public static string ObstacleAndLink()
        {
            GameObject holder = new GameObject("obstacle");
            NavMeshObstacle obstacle = holder.AddComponent<NavMeshObstacle>();
            obstacle.size = new Vector3(2, 4, 6);
            string seen = obstacle.radius + " " + obstacle.height + " " + obstacle.shape;
            obstacle.height = 2;
            obstacle.radius = 0.5f;
            seen += " " + obstacle.size.x + " " + obstacle.size.y + " " + obstacle.carving;
            GameObject start = new GameObject("start");
            start.transform.position = new Vector3(1, 0, 1);
            GameObject end = new GameObject("end");
            end.transform.position = new Vector3(9, 0, 9);
            OffMeshLink link = start.AddComponent<OffMeshLink>();
            link.startTransform = start.transform;
            link.endTransform = end.transform;
            link.area = 2;
            link.UpdatePositions();
            seen += " | " + (link.endTransform == end.transform) + " " + link.area + " " + link.navMeshLayer + " " +
                    link.activated + " " + link.occupied + " " + link.biDirectional + " " + link.costOverride;
            Object.Destroy(holder);
            Object.Destroy(start);
            Object.Destroy(end);
            return seen;
        }
    }
}
