using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Constant forces as scripts set them up.
    public static class ConstantForceTests
    {
        // Adding the component brings the Rigidbody it pushes; each vector is read back as written.
        public static string Vectors()
        {
            GameObject pushed = Scene.CreateGameObject("Pushed");
            ConstantForce push = pushed.AddComponent<ConstantForce>();
            string seen = Scene.Text(push.force) + " " + (pushed.GetComponent<Rigidbody>() != null);
            push.force = new Vector3(1, 2, 3);
            push.relativeForce = new Vector3(-4, 0.5f, 0);
            push.torque = new Vector3(0, 0, 7);
            push.relativeTorque = new Vector3(0.25f, 0, -1);
            seen += " " + Scene.Text(push.force) + " " + Scene.Text(push.relativeForce) + " " +
                    Scene.Text(push.torque) + " " + Scene.Text(push.relativeTorque);
            Object.DestroyImmediate(pushed);
            return seen;
        }

        public static string VectorsOfADestroyedForce()
        {
            GameObject pushed = Scene.CreateGameObject("Pushed");
            ConstantForce push = pushed.AddComponent<ConstantForce>();
            Object.DestroyImmediate(pushed);
            push.relativeTorque = Vector3.one;
            return "no exception";
        }
    }
}
