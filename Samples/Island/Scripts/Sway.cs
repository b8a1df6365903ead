using KavriEngine;

namespace Island
{
    // Wind in a tree's crown: a slow lean about the local x and z axes, out of step from tree
    // to tree by the object's position, as far as the island's wind zone (windName) blows: its
    // main strength scales the lean, so a script that calms the zone calms the trees.
    public class Sway : MonoBehaviour
    {
        public float degrees = 4.0f;
        public float periodSeconds = 3.0f;
        public string windName = "";

        private Quaternion rest;
        private float phase;
        private WindZone wind;

        void Start()
        {
            rest = transform.localRotation;
            phase = transform.position.x * 0.7f + transform.position.z * 0.3f;
            if (windName == "")
                return;
            GameObject zone = GameObject.Find(windName);
            wind = zone != null ? zone.GetComponent<WindZone>() : null;
            if (wind == null)
                Debug.LogError("[sway] no wind zone named '" + windName + "'");
        }

        void Update()
        {
            float strength = wind != null ? wind.windMain : 1.0f;
            float t = Time.time * 2.0f * Mathf.PI / periodSeconds + phase;
            Quaternion lean = Quaternion.Euler(degrees * strength * Mathf.Sin(t), 0,
                                               degrees * strength * 0.6f * Mathf.Sin(t * 1.3f));
            transform.localRotation = rest * lean;
        }
    }
}
