using KavriEngine;

namespace KavriBindingTests
{
    // Scripts asking the navigation mesh for points, walls, rays and paths.
    public static class NavMeshTests
    {
        static string Round(float value)
        {
            return float.IsInfinity(value) ? "inf" : value.ToString("F1");
        }

        static string Round(Vector3 value)
        {
            return "(" + Round(value.x) + " " + Round(value.z) + ")";
        }

        // Without a loaded navigation mesh every query fails with its failure values.
        public static string WithoutAMesh()
        {
            NavMeshHit hit;
            string seen = NavMesh.SamplePosition(new Vector3(5, 0, 5), out hit, 10, NavMesh.AllAreas) + " " +
                          Round(hit.distance);
            seen += " " + NavMesh.Raycast(Vector3.zero, Vector3.one, out hit, NavMesh.AllAreas);
            seen += " " + NavMesh.FindClosestEdge(Vector3.zero, out hit, NavMesh.AllAreas);
            NavMeshPath path = new NavMeshPath();
            seen += " " + NavMesh.CalculatePath(Vector3.zero, Vector3.one, NavMesh.AllAreas, path) + " " +
                    path.status + " " + path.corners.Length;
            return seen;
        }

        // On the floor the test loads (x and z 0 to 10; the agent's radius keeps 0.5 from the edges).
        public static string OnTheFloor()
        {
            NavMeshHit hit;
            string seen = NavMesh.SamplePosition(new Vector3(5, 1, 5), out hit, 2, NavMesh.AllAreas) + " " +
                          Round(hit.position) + " " + Round(hit.distance);
            seen += " | " + NavMesh.Raycast(new Vector3(2, 0, 5), new Vector3(20, 0, 5), out hit, NavMesh.AllAreas) +
                    " " + Round(hit.position) + " " + Round(hit.normal);
            seen += " | " + NavMesh.FindClosestEdge(new Vector3(5, 0, 2), out hit, NavMesh.AllAreas) + " " +
                    Round(hit.distance) + " " + Round(hit.normal);
            NavMeshPath path = new NavMeshPath();
            seen += " | " + NavMesh.CalculatePath(new Vector3(2, 0, 2), new Vector3(8, 0, 8), NavMesh.AllAreas, path) +
                    " " + path.status + " " + path.corners.Length + " " + Round(path.corners[path.corners.Length - 1]);
            seen += " | " + NavMesh.SamplePosition(new Vector3(5, 0, 5), out hit, 1, 2);
            return seen;
        }
    }
}
