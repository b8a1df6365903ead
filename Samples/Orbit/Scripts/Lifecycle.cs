using System;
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
            Console.WriteLine("[Orbit] " + GetType().Name + "#" + GetInstanceID() + ": " + text);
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

        // The engine's frame clock reaches scripts once the Time bindings exist; until then every
        // update counts as one fixed step of the sample's 50 frames per second.
        protected const float kFrameSeconds = 0.02f;
    }
}
