using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Writes down every contact its game object hears of on "OnCollisionEnter": the normal in
    // hundredths, the point in decimetres (the bodies meet a few centimetres deep at speed), and
    // the two colliders.
    public class ContactListener : MonoBehaviour
    {
        public static string heard = "";

        static string Rounded(Vector3 v, float scale)
        {
            return "(" + (int)Math.Round(v.x * scale) + " " + (int)Math.Round(v.y * scale) + " " +
                   (int)Math.Round(v.z * scale) + ")";
        }

        void OnCollisionEnter(Collision collision)
        {
            heard += name + ":";
            foreach (ContactPoint contact in collision.contacts)
                heard += " " + Rounded(contact.normal, 100) + " at " + Rounded(contact.point, 10) + " " +
                         contact.thisCollider.name + "/" + contact.otherCollider.name;
            heard += ";";
        }
    }

    // The contacts scripts receive, against the geometry that made them.
    public static class ContactTests
    {
        static GameObject Block(string name, Vector3 position, Vector3 size)
        {
            GameObject block = Scene.CreateGameObject(name);
            block.transform.position = position;
            block.AddComponent<BoxCollider>().size = size;
            block.AddComponent<ContactListener>();
            return block;
        }

        // A ball of radius 0.5 dropped at (2, 1, -1) onto the ground's top (y 0): one contact
        // under the ball, its normal up for the ball and down for the ground.
        public static string BallOnTheGround()
        {
            ContactListener.heard = "";
            GameObject ground = Block("Ground", new Vector3(0, -0.5f, 0), new Vector3(10, 1, 10));
            GameObject ball = Scene.CreateGameObject("Ball");
            ball.transform.position = new Vector3(2, 1, -1);
            ball.AddComponent<SphereCollider>().radius = 0.5f;
            ball.AddComponent<Rigidbody>();
            ball.AddComponent<ContactListener>();
            Scene.StepPhysics(30);
            string seen = ContactListener.heard;
            Object.DestroyImmediate(ball);
            Object.DestroyImmediate(ground);
            return seen;
        }

        // A ball thrown along +x without gravity into a wall whose face is at x 3: the normal
        // points back along -x for the ball, the point lies on the wall's face level with the ball.
        public static string BallIntoAWall()
        {
            ContactListener.heard = "";
            GameObject wall = Block("Wall", new Vector3(3.5f, 0, 0), new Vector3(1, 10, 10));
            GameObject ball = Scene.CreateGameObject("Ball");
            ball.transform.position = new Vector3(0, 1, 2);
            ball.AddComponent<SphereCollider>().radius = 0.5f;
            Rigidbody body = ball.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.velocity = new Vector3(5, 0, 0);
            ball.AddComponent<ContactListener>();
            Scene.StepPhysics(30);
            string seen = ContactListener.heard;
            Object.DestroyImmediate(ball);
            Object.DestroyImmediate(wall);
            return seen;
        }
    }
}
