using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Cloth as scripts set it up.
    public static class ClothTests
    {
        // A cloth on a renderer of a flat 3 x 3 grid.
        static Cloth MakeCloth(out GameObject holder)
        {
            Mesh mesh = new Mesh();
            Vector3[] vertices = new Vector3[9];
            for (int i = 0; i < 9; ++i)
                vertices[i] = new Vector3(i % 3 * 0.5f, 0, i / 3 * 0.5f);
            mesh.vertices = vertices;
            mesh.triangles = new int[] { 0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8 };
            holder = Scene.CreateGameObject("Cloth");
            holder.AddComponent<SkinnedMeshRenderer>().sharedMesh = mesh;
            return holder.AddComponent<Cloth>();
        }

        // Values are clamped as the component stores them; flags crossing as floats; the
        // solver frequency crosses whole.
        public static string Settings()
        {
            GameObject holder;
            Cloth cloth = MakeCloth(out holder);
            string seen = cloth.vertices.Length + " " + cloth.coefficients.Length + " " + cloth.stretchingStiffness +
                          " " + cloth.solverFrequency;
            cloth.damping = 2;
            cloth.bendingStiffness = -1;
            cloth.useVirtualParticles = 0.5f;
            cloth.useContinuousCollision = 0;
            cloth.selfCollision = true;
            cloth.solverFrequency = 256;
            cloth.externalAcceleration = new Vector3(1, 2, 3);
            seen += "|" + cloth.damping + " " + cloth.bendingStiffness + " " + cloth.useVirtualParticles + " " +
                    cloth.useContinuousCollision + " " + cloth.selfCollision + " " + cloth.solverFrequency + " " +
                    Scene.Text(cloth.externalAcceleration);
            cloth.solverFrequency = 0;
            seen += " " + cloth.solverFrequency;
            Object.DestroyImmediate(holder);
            return seen;
        }

        // Coefficients must match the particle count; the colliders come back as set, null
        // once destroyed.
        public static string CoefficientsAndColliders()
        {
            GameObject holder;
            Cloth cloth = MakeCloth(out holder);
            ClothSkinningCoefficient[] coefficients = cloth.coefficients;
            coefficients[0].maxDistance = 0;
            cloth.coefficients = coefficients;
            cloth.coefficients = new ClothSkinningCoefficient[8];
            string seen = cloth.coefficients[0].maxDistance + " " + (cloth.coefficients[1].maxDistance > 1e30f);

            GameObject capsule = Scene.CreateGameObject("Capsule");
            GameObject sphere = Scene.CreateGameObject("Sphere");
            cloth.capsuleColliders = new CapsuleCollider[] { capsule.AddComponent<CapsuleCollider>(), null };
            cloth.sphereColliders = new ClothSphereColliderPair[] {
                new ClothSphereColliderPair(sphere.AddComponent<SphereCollider>())
            };
            seen += "|" + cloth.capsuleColliders.Length + " " + cloth.capsuleColliders[0].name + " " +
                    (cloth.capsuleColliders[1] == null) + " " + cloth.sphereColliders[0].first.name + " " +
                    (cloth.sphereColliders[0].second == null);
            Object.DestroyImmediate(capsule);
            seen += " " + (cloth.capsuleColliders[0] == null);
            cloth.capsuleColliders = new CapsuleCollider[0];
            seen += " " + cloth.capsuleColliders.Length;
            try
            {
                cloth.capsuleColliders = null;
            }
            catch (NullReferenceException e)
            {
                seen += "|" + e.Message;
            }
            try
            {
                cloth.sphereColliders = null;
            }
            catch (NullReferenceException e)
            {
                seen += "|" + e.Message;
            }
            Object.DestroyImmediate(sphere);
            Object.DestroyImmediate(holder);
            return seen;
        }

        // Fading out at once disables the cloth in its next late update; a destroyed cloth
        // raises the null exception.
        public static string FadingAndDestroyed()
        {
            GameObject holder;
            Cloth cloth = MakeCloth(out holder);
            cloth.SetEnabledFading(false, 0);
            cloth.ClearTransformMotion();
            string seen = cloth.enabled.ToString();
            Object.DestroyImmediate(holder);
            try
            {
                seen += " " + cloth.damping;
            }
            catch (NullReferenceException)
            {
                seen += " NullReferenceException";
            }
            return seen;
        }
    }
}
