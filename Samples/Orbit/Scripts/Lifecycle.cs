using KavriEngine;

namespace Orbit
{
    // The base of the sample's scripts: logs the lifecycle messages the engine sends and counts
    // the frames a component has been updated in.
    public class Lifecycle : MonoBehaviour
    {
        protected int updateCount;

        protected void Log(string text)
        {
            Debug.Log("[Orbit] " + GetType().Name + "#" + GetInstanceID() + ": " + text, this);
        }

        protected virtual void Awake()
        {
            Log("Awake");
        }

        protected virtual void Start()
        {
            Log("Start");
        }

        protected virtual void OnDisable()
        {
            Log("OnDisable after " + updateCount + " updates");
        }

        // Runs once when the game starts, after the first scene's objects have received Awake.
        [RuntimeInitializeOnLoadMethod]
        static void OnGameLoaded()
        {
            Debug.Log("[Orbit] the first scene is awake (a run-on-load method)");
        }
    }
}
