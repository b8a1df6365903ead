using KavriEngine;

namespace Island
{
    // A campfire's point light: its intensity wavers about baseIntensity by a sum of two waves.
    public class Flicker : MonoBehaviour
    {
        public float baseIntensity = 1.2f;
        public float depth = 0.3f;

        private Light fire;

        void Start()
        {
            fire = GetComponent<Light>();
        }

        void Update()
        {
            float t = Time.time;
            float waver = 0.6f * Mathf.Sin(t * 11.0f) + 0.4f * Mathf.Sin(t * 17.3f);
            fire.intensity = baseIntensity * (1.0f + depth * waver);
        }
    }
}
