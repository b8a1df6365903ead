using KavriEngine;

namespace Orbit
{
    // Moves the camera: it circles the point it looks at, turning with it, and rises slowly. The
    // game's "Orbit Speed" axis (up and down, or W and S) turns it up to twice as fast or holds it.
    public class CameraRig : Lifecycle
    {
        public Vector3 centre = new Vector3(0, 0, 0);
        public float degreesPerSecond = 12.0f;
        public float risePerSecond = 0.5f;

        void Update()
        {
            updateCount++;
            float speed = degreesPerSecond * (1.0f + Input.GetAxis("Orbit Speed"));
            transform.RotateAround(centre, Vector3.up, speed * Time.deltaTime);
            transform.position = transform.position + new Vector3(0, risePerSecond * Time.deltaTime, 0);
            if (updateCount == 60)
                Log("the camera moved to " + transform.position);
            if (Input.GetButtonDown("Submit"))
                Log("the camera holds its course");
        }
    }
}
