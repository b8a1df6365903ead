using KavriEngine;

namespace Orbit
{
    // Turns about its own up axis and reports each full turn.
    public class Spinner : Lifecycle
    {
        public float degreesPerSecond = 90.0f;

        private float turned;
        private int turns;

        void Update()
        {
            updateCount++;
            turned += degreesPerSecond * Time.deltaTime;
            if (turned >= 360.0f)
            {
                turned -= 360.0f;
                turns++;
                Log("turn " + turns + " complete after " + updateCount + " updates");
            }
            transform.localRotation = Quaternion.AngleAxis(turned, Vector3.up);
        }
    }
}
