using KavriEngine;

namespace Orbit
{
    // Drives a stack of crates through the physics API: it nudges the top crate, reads where the
    // physics puts the crates after a second of fixed steps, and reports them.
    public class CrateStack : MonoBehaviour
    {
        public int reportAfterSteps = 50;

        private Rigidbody[] crates;
        private int steps;

        void Start()
        {
            crates = new Rigidbody[transform.childCount];
            for (int i = 0; i < crates.Length; i++)
                crates[i] = transform.GetChild(i).GetComponent<Rigidbody>();
            Rigidbody top = crates[crates.Length - 1];
            top.velocity = new Vector3(0.2f, 0, 0);
            top.AddForce(new Vector3(0, -2, 0), ForceMode.Impulse);
            Debug.Log("[CrateStack] " + crates.Length + " crates, gravity " + Physics.gravity.y.ToString("F2") +
                      ", top crate mass " + top.mass.ToString("F1"));
        }

        void FixedUpdate()
        {
            steps++;
            if (steps != reportAfterSteps)
                return;
            for (int i = 0; i < crates.Length; i++)
            {
                Vector3 position = crates[i].position;
                Debug.Log("[CrateStack] crate " + i + " rests at y " + position.y.ToString("F2") +
                          (crates[i].IsSleeping() ? " (asleep)" : " (awake)"));
            }
        }
    }
}
