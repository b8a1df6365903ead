using KavriEngine;

namespace Island
{
    // The island's palms are trees of its terrain: one prefab (a trunk and a crown in one mesh of
    // two materials) planted where the terrain asset says, bent by the wind zones, each with the
    // prefab's capsule as its collider in the terrain collider. Says how many stand and where a
    // ray dropped on one meets its trunk.
    public class Palms : MonoBehaviour
    {
        public Vector3 probe = new Vector3(5f, 20f, 2f);

        void Start()
        {
            Terrain terrain = GetComponent<Terrain>();
            Log.Line("palms", terrain.terrainData.treeInstanceCount + " palms stand on the island's terrain");
            RaycastHit hit;
            if (Physics.Raycast(probe, Vector3.down, out hit, 40f))
                Log.Line("palms", "a ray dropped at (" + probe.x + ", " + probe.z + ") meets '" + hit.collider.name +
                                      "' at height " + hit.point.y.ToString("F1"));
        }
    }
}
