using KavriEngine;

namespace ParticleTests
{
    // On the falling particle system and on the floor its particles land on: counts the
    // "OnParticleCollision" messages each object hears. In the first frame after the first
    // messages the system's probe logs both counts and the objects named, then quits; it quits
    // anyway after 200 frames.
    public class ParticlePairProbe : MonoBehaviour
    {
        static int sparksHeard, floorHeard;
        static string sparksFrom = "", floorFrom = "";
        private int frames;

        // Game time steps by 0.02 s a frame, whatever the frame rate.
        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void OnParticleCollision(GameObject other)
        {
            if (name == "Sparks")
            {
                ++sparksHeard;
                sparksFrom += " " + other.name;
            }
            else
            {
                ++floorHeard;
                floorFrom += " " + other.name;
            }
        }

        void Update()
        {
            if (name != "Sparks")
                return;
            if (sparksHeard + floorHeard > 0)
            {
                Debug.Log("[ParticlePairs] sparks heard=" + sparksHeard + " from" + sparksFrom + "; floor heard=" +
                          floorHeard + " from" + floorFrom);
                Application.Quit();
                enabled = false;
            }
            else if (++frames > 200)
            {
                Debug.Log("[ParticlePairs] none");
                Application.Quit();
            }
        }
    }
}
