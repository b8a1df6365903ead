using KavriEngine;

namespace NavigationGames
{
    // An agent sent across a terrain over a 2 m ridge. Every frame it compares its height with
    // the terrain's under it and keeps the largest gap and the highest point it reached; once it
    // has arrived (or after 1500 frames) it logs them and quits.
    public class HillWalker : MonoBehaviour
    {
        static readonly Vector3 Target = new Vector3(29, 0, 16);
        NavMeshAgent agent;
        Terrain terrain;
        float largestGap;
        float highest;
        int frames;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void Update()
        {
            if (agent == null)
            {
                agent = GetComponent<NavMeshAgent>();
                terrain = Terrain.activeTerrain;
                Debug.Log("[Hill] destination set " + agent.SetDestination(Target));
                return;
            }
            Vector3 at = transform.position;
            float ground = terrain.SampleHeight(at) + terrain.transform.position.y;
            largestGap = Mathf.Max(largestGap, Mathf.Abs(at.y - ground));
            highest = Mathf.Max(highest, at.y);
            ++frames;
            bool arrived = !agent.pathPending && !agent.hasPath && agent.remainingDistance < 0.01f;
            if (arrived || frames == 1500)
            {
                Debug.Log("[Hill] " + (arrived ? "arrived" : "gave up") + " at (" + at.x.ToString("F1") + " " +
                          at.z.ToString("F1") + ") after " + frames + " frames");
                Debug.Log("[Hill] highest " + highest.ToString("F3"));
                Debug.Log("[Hill] largest gap " + largestGap.ToString("F3"));
                Application.Quit();
            }
        }
    }
}
