using KavriEngine;

namespace PhysicsGames
{
    // A box set down on its slope with the frictions the fields give: it makes a physic material
    // for the slope and sets its own collider's material to the same values, and after two seconds
    // logs whether it held or slid. The last box to report quits.
    public class SlopeFriction : MonoBehaviour
    {
        public string slope = "";
        public float staticFriction = 0.6f;
        public float dynamicFriction = 0.6f;

        static int reporting;
        Vector3 start;
        int steps;

        void Awake()
        {
            Time.captureFramerate = 50;
            ++reporting;
            PhysicMaterial surface = new PhysicMaterial(slope + " surface");
            surface.staticFriction = staticFriction;
            surface.dynamicFriction = dynamicFriction;
            GameObject.Find(slope).GetComponent<Collider>().sharedMaterial = surface;
            PhysicMaterial own = GetComponent<Collider>().material;
            own.staticFriction = staticFriction;
            own.dynamicFriction = dynamicFriction;
            start = transform.position;
        }

        void FixedUpdate()
        {
            if (++steps != 100)
                return;
            float moved = (transform.position - start).magnitude;
            Debug.Log("[Friction] " + name + (moved < 0.05f ? " held" : moved > 0.5f ? " slid" : " crept") +
                      " (material " + GetComponent<Collider>().sharedMaterial.name + ")");
            if (--reporting == 0)
                Application.Quit();
        }
    }
}
