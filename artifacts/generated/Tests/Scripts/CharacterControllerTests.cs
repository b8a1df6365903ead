using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Hears the hits of its game object's character controller.
    public class ControllerHitListener : MonoBehaviour
    {
        public static string heard = "";

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            string line = hit.collider.name + " " + (hit.controller.gameObject == gameObject) + " " +
                          (hit.normal.x < -0.9f) + " " + (hit.moveLength > 0) + ";";
            if (!heard.Contains(line))
                heard += line;
        }
    }

    // Character controllers as scripts move them.
    public static class CharacterControllerTests
    {
        static GameObject Box(string name, Vector3 position, Vector3 size)
        {
            GameObject box = Scene.CreateGameObject(name);
            box.transform.position = position;
            box.AddComponent<BoxCollider>().size = size;
            return box;
        }

        static string Centimetres(float value) { return ((int)Math.Round(value * 100)).ToString(); }

        // Landing, walking onto a 0.3 step, then into a wall; the flags and positions of each.
        public static string Move()
        {
            GameObject ground = Box("Ground", new Vector3(0, -0.5f, 0), new Vector3(100, 1, 100));
            GameObject step = Box("Step", new Vector3(3, 0.15f, 0), new Vector3(2, 0.3f, 2));
            GameObject wall = Box("Wall", new Vector3(5.5f, 2, 0), new Vector3(1, 4, 4));
            GameObject walker = Scene.CreateGameObject("Walker");
            walker.transform.position = new Vector3(0, 1.5f, 0);
            CharacterController controller = walker.AddComponent<CharacterController>();
            string seen = controller.Move(new Vector3(0, -1, 0)) + " " + controller.isGrounded + " " +
                          Centimetres(walker.transform.position.y);
            CollisionFlags flags = CollisionFlags.None;
            for (int i = 0; i < 40; ++i)
                flags = controller.Move(new Vector3(0.05f, -0.05f, 0));
            seen += "|" + flags + " " + Centimetres(walker.transform.position.x) + " " +
                    Centimetres(walker.transform.position.y);
            for (int i = 0; i < 60; ++i)
                flags = controller.Move(new Vector3(0.05f, -0.05f, 0));
            seen += "|" + flags + " " + controller.collisionFlags + " " + Centimetres(walker.transform.position.x);
            controller.stepOffset = -1;
            seen += "|" + Centimetres(controller.stepOffset) + " " + Centimetres(controller.radius) + " " +
                    Centimetres(controller.height) + " " + Centimetres(controller.slopeLimit);
            Object.DestroyImmediate(walker);
            Object.DestroyImmediate(wall);
            Object.DestroyImmediate(step);
            Object.DestroyImmediate(ground);
            return seen;
        }

        // Walking into a wall: the controller's script hears the wall with its normal.
        public static string Hits()
        {
            GameObject wall = Box("Wall", new Vector3(1.5f, 2, 0), new Vector3(1, 4, 4));
            GameObject walker = Scene.CreateGameObject("Walker");
            walker.transform.position = new Vector3(0, 3, 0);
            CharacterController controller = walker.AddComponent<CharacterController>();
            walker.AddComponent<ControllerHitListener>();
            ControllerHitListener.heard = "";
            for (int i = 0; i < 20; ++i)
                controller.Move(new Vector3(0.05f, 0, 0));
            string seen = ControllerHitListener.heard;
            Object.DestroyImmediate(walker);
            Object.DestroyImmediate(wall);
            return seen;
        }

        // SimpleMove falls under gravity until grounded; a destroyed controller raises.
        public static string SimpleMove()
        {
            GameObject ground = Box("Ground", new Vector3(0, -0.5f, 0), new Vector3(100, 1, 100));
            GameObject walker = Scene.CreateGameObject("Walker");
            walker.transform.position = new Vector3(0, 1.2f, 0);
            CharacterController controller = walker.AddComponent<CharacterController>();
            bool grounded = false;
            int calls = 0;
            while (!grounded && calls < 1000)
            {
                grounded = controller.SimpleMove(new Vector3(1, 0, 0));
                ++calls;
            }
            string seen = grounded + " " + controller.isGrounded + " " + (calls > 1) + " " +
                          Centimetres(walker.transform.position.y);
            Object.DestroyImmediate(walker);
            Object.DestroyImmediate(ground);
            try
            {
                controller.SimpleMove(Vector3.zero);
                seen += " no exception";
            }
            catch (NullReferenceException)
            {
                seen += " NullReferenceException";
            }
            return seen;
        }
    }
}
