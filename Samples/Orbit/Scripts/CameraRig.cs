using KavriEngine;

namespace Orbit
{
    // Moves the camera: it circles the point it looks at, turning with it, and rises slowly.
    public class CameraRig : Lifecycle
    {
        public Vector3 centre = new Vector3(0, 0, 0);
        public float degreesPerSecond = 12.0f;
        public float risePerSecond = 0.5f;

        void Update()
        {
            updateCount++;
            transform.RotateAround(centre, Vector3.up, degreesPerSecond * Time.deltaTime);
            transform.position = transform.position + new Vector3(0, risePerSecond * Time.deltaTime, 0);
            if (updateCount == 60)
                Log("the camera moved to " + transform.position);
        }
    }
}
