using System;
using KavriEngine;

namespace Orbit
{
    // Moves around a circle about its parent: the angle grows by degreesPerSecond every second of
    // game time, and the local position follows on the circle of the given radius in the plane
    // normal to axis.
    public class Orbiter : Lifecycle
    {
        public float radius = 5.0f;
        public float degreesPerSecond = 30.0f;
        public Vector3 axis = new Vector3(0, 1, 0);
        public int reportEvery = 50;

        private float angle;

        public Vector3 Position
        {
            get
            {
                float radians = angle * Mathf.Deg2Rad;
                float c = Mathf.Cos(radians) * radius;
                float s = Mathf.Sin(radians) * radius;
                // The orbit lies in the plane normal to the axis: around y it is the x-z plane.
                if (Math.Abs(axis.y) >= Math.Abs(axis.x) && Math.Abs(axis.y) >= Math.Abs(axis.z))
                    return new Vector3(c, 0, s);
                if (Math.Abs(axis.x) >= Math.Abs(axis.z))
                    return new Vector3(0, c, s);
                return new Vector3(c, s, 0);
            }
        }

        protected override void Start()
        {
            base.Start();
            Log("orbits at radius " + radius + ", " + degreesPerSecond + " degrees per second");
        }

        void Update()
        {
            updateCount++;
            angle = (angle + degreesPerSecond * Time.deltaTime) % 360.0f;
            transform.localPosition = Position;
            if (reportEvery > 0 && updateCount % reportEvery == 0)
            {
                Vector3 p = transform.localPosition;
                Log("update " + updateCount + ": angle " + angle.ToString("F1") + ", position (" +
                    p.x.ToString("F2") + ", " + p.y.ToString("F2") + ", " + p.z.ToString("F2") + ")");
            }
        }
    }
}
