using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Physic materials as scripts make, set and give them to colliders.
    public static class PhysicMaterialTests
    {
        static string Hundredths(float value) { return ((int)Math.Round(value * 100)).ToString(); }

        // Every property read back as written; out-of-range values as the material keeps them.
        public static string Properties()
        {
            PhysicMaterial made = new PhysicMaterial("Ice");
            string seen = made.name + " " + Hundredths(made.dynamicFriction) + " " + Hundredths(made.staticFriction) +
                          " " + Hundredths(made.bounciness) + " " + made.frictionCombine + " " + made.bounceCombine;
            made.dynamicFriction = 0.05f;
            made.staticFriction = 0.1f;
            made.bounciness = 0.25f;
            made.frictionDirection2 = new Vector3(0, 0, 1);
            made.dynamicFriction2 = 0.3f;
            made.staticFriction2 = 0.4f;
            made.frictionCombine = PhysicMaterialCombine.Minimum;
            made.bounceCombine = PhysicMaterialCombine.Multiply;
            seen += "|" + Hundredths(made.dynamicFriction) + " " + Hundredths(made.staticFriction) + " " +
                    Hundredths(made.bounciness) + " " + Scene.Text(made.frictionDirection2) + " " +
                    Hundredths(made.dynamicFriction2) + " " + Hundredths(made.staticFriction2) + " " +
                    made.frictionCombine + " " + made.bounceCombine;
            made.bounciness = 1.5f;
            made.staticFriction = -1;
            seen += "|" + Hundredths(made.bounciness) + " " + Hundredths(made.staticFriction);
            Object.DestroyImmediate(made);
            return seen;
        }

        // sharedMaterial is what was given; material is the collider's own copy, made once.
        public static string ColliderMaterials()
        {
            GameObject holder = Scene.CreateGameObject("Holder");
            BoxCollider box = holder.AddComponent<BoxCollider>();
            string seen = (box.sharedMaterial == null) + " " + box.material.name + " " +
                          (box.sharedMaterial == box.material);
            PhysicMaterial rubber = new PhysicMaterial("Rubber");
            rubber.staticFriction = 0.9f;
            box.sharedMaterial = rubber;
            PhysicMaterial own = box.material;
            seen += "|" + (box.sharedMaterial == own) + " " + own.name + " " + Hundredths(own.staticFriction) + " " +
                    (box.material == own) + " " + (own != rubber);
            box.material = null;
            seen += "|" + (box.sharedMaterial == null);
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(rubber);
            Object.DestroyImmediate(own);
            return seen;
        }

        // A box set down on a 30 degree slope holds on a material whose static friction a script raised, and
        // slides on one whose frictions it lowered.
        public static string BoxOnASlope(float staticFriction, float dynamicFriction)
        {
            Quaternion tilt = Quaternion.AngleAxis(30, new Vector3(0, 0, 1));
            GameObject slope = Scene.CreateGameObject("Slope");
            slope.transform.rotation = tilt;
            BoxCollider slopeCollider = slope.AddComponent<BoxCollider>();
            slopeCollider.size = new Vector3(40, 1, 4);
            GameObject box = Scene.CreateGameObject("Box");
            box.transform.position = tilt * new Vector3(0, 1, 0);
            box.transform.rotation = tilt;
            box.AddComponent<Rigidbody>();
            BoxCollider boxCollider = box.AddComponent<BoxCollider>();
            PhysicMaterial surface = new PhysicMaterial("Surface");
            surface.staticFriction = staticFriction;
            surface.dynamicFriction = dynamicFriction;
            slopeCollider.sharedMaterial = surface;
            boxCollider.sharedMaterial = surface;
            Vector3 start = box.transform.position;
            Scene.StepPhysics(100);
            float moved = (box.transform.position - start).magnitude;
            Object.DestroyImmediate(box);
            Object.DestroyImmediate(slope);
            Object.DestroyImmediate(surface);
            return moved < 0.05f ? "holds" : moved > 0.5f ? "slides" : "creeps " + moved;
        }

        public static string HoldsWithHighStaticFriction() { return BoxOnASlope(0.9f, 0.2f); }
        public static string SlidesWithLowFriction() { return BoxOnASlope(0.1f, 0.1f); }

        public static string PropertyOfADestroyedMaterial()
        {
            PhysicMaterial made = new PhysicMaterial();
            Object.DestroyImmediate(made);
            made.bounciness = 0.5f;
            return "no exception";
        }
    }
}
