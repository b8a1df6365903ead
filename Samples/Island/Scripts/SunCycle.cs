using KavriEngine;

namespace Island
{
    // The sun (a directional light) crosses the sky once every daySeconds: it turns about the
    // world's x axis from dawn, and dims towards the horizon.
    public class SunCycle : MonoBehaviour
    {
        public float daySeconds = 240.0f;
        public float noonIntensity = 1.0f;

        private Light sun;

        void Start()
        {
            sun = GetComponent<Light>();
        }

        void Update()
        {
            float day = Mathf.Repeat(Time.time / daySeconds, 1.0f);
            // 20 degrees above the horizon at the start, through noon, to 160.
            float elevation = 20.0f + 140.0f * day;
            transform.rotation = Quaternion.Euler(elevation, -30.0f, 0);
            sun.intensity = noonIntensity * (0.35f + 0.65f * Mathf.Sin(elevation * Mathf.Deg2Rad));
        }
    }
}
