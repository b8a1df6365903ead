using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The points of a rigid body as scripts ask for them: a weightless body without colliders at (1, 2, 3).
    public static class RigidbodyPointTests
    {
        static Rigidbody NewBox()
        {
            GameObject box = Scene.CreateGameObject("Box");
            box.transform.position = new Vector3(1, 2, 3);
            Rigidbody body = box.AddComponent<Rigidbody>();
            body.useGravity = false;
            return body;
        }

        // Without colliders the closest point is the centre of mass; then the velocities of points of the
        // body spinning about y.
        public static string Points()
        {
            Rigidbody body = NewBox();
            string seen = Scene.Text(body.ClosestPointOnBounds(new Vector3(3, 0, 0)));
            body.velocity = new Vector3(2, 0, 0);
            body.angularVelocity = new Vector3(0, 1, 0);
            seen += " " + Scene.Text(body.GetRelativePointVelocity(new Vector3(1, 0, 0))) + " " +
                    Scene.Text(body.GetPointVelocity(new Vector3(1, 2, 4)));
            Object.DestroyImmediate(body.gameObject);
            return seen;
        }

        public static string ExplosionOnADestroyedBody()
        {
            Rigidbody body = NewBox();
            Object.DestroyImmediate(body.gameObject);
            body.AddExplosionForce(10, Vector3.zero, 5);
            return "no exception";
        }
    }
}
