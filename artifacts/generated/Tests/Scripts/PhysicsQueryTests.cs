using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Hears the collision and trigger messages of its game object.
    public class CollisionListener : MonoBehaviour
    {
        public static string heard = "";

        void OnCollisionEnter(Collision collision)
        {
            heard += name + ".Enter(" + collision.gameObject.name + " " + collision.contacts.Length + " " +
                     (collision.contacts.Length > 0 ? collision.contacts[0].otherCollider.name : "-") + " " +
                     (collision.relativeVelocity.y > 0 ? "up" : "down") + ") ";
        }

        void OnCollisionExit(Collision collision) { heard += name + ".Exit(" + collision.collider.name + ") "; }

        void OnTriggerEnter(Collider other) { heard += name + ".TriggerEnter(" + other.name + ") "; }
    }

    // Scene queries and collision messages as scripts use them.
    public static class PhysicsQueryTests
    {
        static GameObject Box(string name, Vector3 position)
        {
            GameObject box = Scene.CreateGameObject(name);
            box.transform.position = position;
            box.AddComponent<BoxCollider>();
            return box;
        }

        static string Name(RaycastHit hit) { return hit.collider != null ? hit.collider.name : "null"; }

        // Rays along z against boxes at z 5 and 10; the far one on layer 8.
        public static string Rays()
        {
            GameObject near = Box("Near", new Vector3(0, 0, 5));
            GameObject far = Box("Far", new Vector3(0, 0, 10));
            far.layer = 8;
            RaycastHit hit;
            string seen = Physics.Raycast(Vector3.zero, new Vector3(0, 0, 10), out hit) + " " + Name(hit) + " " +
                          Scene.Text(hit.distance) + " " + hit.triangleIndex;
            seen += "|" + Physics.Raycast(new Ray(Vector3.zero, Vector3.forward), out hit, 100, 1 << 8) + " " +
                    Name(hit);
            seen += "|" + Physics.Raycast(Vector3.zero, new Vector3(0.000001f, 0, 0), out hit) + " " + Name(hit);
            seen += "|" + Physics.RaycastAll(Vector3.zero, Vector3.zero).Length + " " +
                    Physics.RaycastAll(Vector3.zero, Vector3.forward).Length;
            seen += "|" + Physics.OverlapSphere(new Vector3(0, 0, 20), 1).Length + " " +
                    Physics.OverlapSphere(new Vector3(0, 0, 7.5f), 3).Length;
            seen += "|" + Physics.CheckSphere(new Vector3(0, 0, 4), 0.6f) + " " +
                    Physics.SphereCast(new Vector3(0, 0, 0), 0.5f, Vector3.forward, out hit) + " " + Name(hit) + " " +
                    Scene.Text(hit.distance);
            seen += "|" + Physics.CapsuleCastAll(new Vector3(0, 0, 5), new Vector3(0, 0, 5), 0.1f, Vector3.up, 2)
                              .Length;
            Object.DestroyImmediate(near);
            Object.DestroyImmediate(far);
            return seen;
        }

        // The camera's own raycast (used for mouse events): the game object under the ray, in the
        // layers it draws, never "Ignore Raycast"; nothing for a distance of 0.
        public static string CameraRaycast()
        {
            GameObject near = Box("Near", new Vector3(0, 0, 5));
            Camera camera = Scene.CreateGameObject("Eye").AddComponent<Camera>();
            var raycastTry = typeof(Camera).GetMethod("RaycastTry", System.Reflection.BindingFlags.NonPublic |
                                                                        System.Reflection.BindingFlags.Instance);
            Ray ray = new Ray(Vector3.zero, Vector3.forward);
            GameObject hit = (GameObject)raycastTry.Invoke(camera, new object[] { ray, 100.0f });
            GameObject none = (GameObject)raycastTry.Invoke(camera, new object[] { ray, 0.0f });
            near.layer = 2;
            GameObject ignored = (GameObject)raycastTry.Invoke(camera, new object[] { ray, 100.0f });
            var raycastTry2D = typeof(Camera).GetMethod("RaycastTry2D", System.Reflection.BindingFlags.NonPublic |
                                                                            System.Reflection.BindingFlags.Instance);
            GameObject flat = (GameObject)raycastTry2D.Invoke(camera, new object[] { ray, 100.0f });
            string seen = (hit != null ? hit.name : "null") + " " + (none == null) + " " + (ignored == null) + " " +
                          (flat == null);
            Object.DestroyImmediate(camera.gameObject);
            Object.DestroyImmediate(near);
            return seen;
        }

        // The texture coordinate under hits: a quad mesh collider whose first set equals the
        // positions' x and y, a box (always 0, 0) and a hit without a collider.
        public static string TextureCoordinates()
        {
            var mesh = new Mesh();
            mesh.vertices =
                new[] { new Vector3(0, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0), new Vector3(1, 0, 0) };
            mesh.uv = new[] { new Vector2(0, 0), new Vector2(0, 1), new Vector2(1, 1), new Vector2(1, 0) };
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            GameObject quad = Scene.CreateGameObject("Quad");
            quad.AddComponent<MeshCollider>().sharedMesh = mesh;
            GameObject box = Box("Box", new Vector3(5, 0, 0));
            string seen = "";
            RaycastHit hit;
            if (Physics.Raycast(new Ray(new Vector3(0.25f, 0.75f, -1), Vector3.forward), out hit, 2))
                seen += hit.triangleIndex + " " + Scene.Text(hit.textureCoord.x) + " " + Scene.Text(hit.textureCoord.y);
            if (Physics.Raycast(new Ray(new Vector3(5, 0, -2), Vector3.forward), out hit, 4))
                seen += "|" + hit.collider.name + " " + hit.textureCoord;
            seen += "|" + new RaycastHit().textureCoord2;
            Object.DestroyImmediate(quad);
            Object.DestroyImmediate(box);
            return seen;
        }

        public static string LayerSwitches()
        {
            bool before = Physics.GetIgnoreLayerCollision(3, 40);
            Physics.IgnoreLayerCollision(5, 7);
            bool ignored = Physics.GetIgnoreLayerCollision(7, 5);
            Physics.IgnoreLayerCollision(5, 7, false);
            return before + " " + ignored + " " + Physics.GetIgnoreLayerCollision(7, 5);
        }

        public static string IgnoreCollisionWithNull()
        {
            GameObject box = Box("Lonely", Vector3.zero);
            try
            {
                Physics.IgnoreCollision(box.GetComponent<BoxCollider>(), null);
            }
            finally
            {
                Object.DestroyImmediate(box);
            }
            return "no exception";
        }

        // A ball dropped on the ground, a trigger on its way; then lifted off.
        // A body's sweeps check their direction before their body: a direction too short to sweep
        // along answers false (or no hits) even for a destroyed body, and clears the hit's collider;
        // a real direction on a destroyed body raises.
        public static string SweepArguments()
        {
            GameObject target = Box("Target", new Vector3(0, 0, 5));
            GameObject mover = Scene.CreateGameObject("Mover");
            Rigidbody body = mover.AddComponent<Rigidbody>();
            mover.AddComponent<SphereCollider>();
            RaycastHit hit;
            string seen = body.SweepTest(Vector3.forward, out hit, 10) + " " + Name(hit);
            seen += " " + body.SweepTest(new Vector3(0, 0, 0.000001f), out hit, 10) + " " + Name(hit) + " " +
                    body.SweepTestAll(Vector3.zero).Length;
            Object.DestroyImmediate(mover);
            seen += "|" + body.SweepTest(Vector3.zero, out hit, 10) + " " + Name(hit) + " " +
                    body.SweepTestAll(Vector3.zero, 10).Length;
            try
            {
                body.SweepTest(Vector3.forward, out hit, 10);
                seen += "|no exception";
            }
            catch (NullReferenceException)
            {
                seen += "|NullReferenceException";
            }
            try
            {
                body.SweepTestAll(Vector3.forward, 10);
                seen += " no exception";
            }
            catch (NullReferenceException)
            {
                seen += " NullReferenceException";
            }
            Object.DestroyImmediate(target);
            return seen;
        }

        public static string BallHearsItsCollisions()
        {
            CollisionListener.heard = "";
            GameObject ground = Box("Ground", new Vector3(0, -0.5f, 0));
            ground.GetComponent<BoxCollider>().size = new Vector3(10, 1, 10);
            GameObject zone = Box("Zone", new Vector3(0, 1.5f, 0));
            zone.GetComponent<BoxCollider>().isTrigger = true;
            GameObject ball = Scene.CreateGameObject("Ball");
            ball.transform.position = new Vector3(0, 2, 0);
            ball.AddComponent<SphereCollider>().radius = 0.5f;
            ball.AddComponent<Rigidbody>();
            ball.AddComponent<CollisionListener>();
            Scene.StepPhysics(50);
            ball.GetComponent<Rigidbody>().position = new Vector3(0, 5, 0);
            Scene.StepPhysics(1);
            string seen = CollisionListener.heard.Trim();
            Object.DestroyImmediate(ball);
            Object.DestroyImmediate(zone);
            Object.DestroyImmediate(ground);
            return seen;
        }

        public static string ColliderProperties()
        {
            GameObject box = Box("Props", new Vector3(1, 2, 3));
            BoxCollider collider = box.GetComponent<BoxCollider>();
            collider.size = new Vector3(2, 4, 6);
            collider.center = new Vector3(0, 1, 0);
            RaycastHit hit;
            bool own = collider.Raycast(new Ray(new Vector3(1, 3, -10), Vector3.forward), out hit, 100);
            string seen = Scene.Text(collider.size) + " " + Scene.Text(collider.bounds.center) + " " + own + " " +
                          Scene.Text(hit.distance) + " " + (collider.attachedRigidbody == null) + " " +
                          Scene.Text(collider.ClosestPointOnBounds(new Vector3(10, 3, 3)));
            Object.DestroyImmediate(box);
            return seen;
        }
    }
}
