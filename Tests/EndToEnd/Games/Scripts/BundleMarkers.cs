using KavriEngine;

namespace BundleTests
{
    // On the props bundle's prefab: says where its instance starts.
    public class CrateMarker : MonoBehaviour
    {
        public string label;

        void Start()
        {
            Vector3 at = transform.position;
            Debug.Log("[Bundles] crate '" + label + "' started at " + at.x + "," + at.y + "," + at.z + " with child " +
                      transform.GetChild(0).name + " at height " + transform.GetChild(0).position.y);
        }
    }

    // In the arena bundle's scene: says that the scene came from the bundle.
    public class ArenaMarker : MonoBehaviour
    {
        public string greeting;

        void Start()
        {
            Debug.Log("[Bundles] arena marker '" + greeting + "' started in level '" + Application.loadedLevelName +
                      "' (index " + Application.loadedLevel + ")");
        }
    }
}
