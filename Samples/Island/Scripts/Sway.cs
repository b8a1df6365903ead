using KavriEngine;

namespace Island
{
    // Wind in a tree's crown: a slow lean about the local x and z axes, out of step from tree
    // to tree by the object's position.
    public class Sway : MonoBehaviour
    {
        public float degrees = 4.0f;
        public float periodSeconds = 3.0f;

        private Quaternion rest;
        private float phase;

        void Start()
        {
            rest = transform.localRotation;
            phase = transform.position.x * 0.7f + transform.position.z * 0.3f;
        }

        void Update()
        {
            float t = Time.time * 2.0f * Mathf.PI / periodSeconds + phase;
            Quaternion lean = Quaternion.Euler(degrees * Mathf.Sin(t), 0, degrees * 0.6f * Mathf.Sin(t * 1.3f));
            transform.localRotation = rest * lean;
        }
    }
}
