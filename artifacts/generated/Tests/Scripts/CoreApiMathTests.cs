using System.Globalization;
using KavriEngine;

namespace KavriBindingTests
{
    // The engine's math operations as scripts reach them. Each method answers its results as
    // text: "G9" floats for exact values, "ok" for values within 1e-5 of the expected one.
    public static class CoreApiMathTests
    {
        static string G9(float value)
        {
            return value.ToString("G9", CultureInfo.InvariantCulture);
        }

        static string Near(float actual, float expected)
        {
            float difference = actual - expected;
            return difference < 1e-5f && difference > -1e-5f ? "ok" : G9(actual) + "!=" + G9(expected);
        }

        static string Near(Quaternion q, float x, float y, float z, float w)
        {
            return Near(q.x, x) + "," + Near(q.y, y) + "," + Near(q.z, z) + "," + Near(q.w, w);
        }

        static string Near(Vector3 v, float x, float y, float z)
        {
            return Near(v.x, x) + "," + Near(v.y, y) + "," + Near(v.z, z);
        }

        public static string PowersOfTwo()
        {
            int[] values = { 0, 1, 5, 6, 7, 8, 1000 };
            string text = "";
            foreach (int value in values)
                text += value + ":" + Mathf.ClosestPowerOfTwo(value) + "/" + Mathf.NextPowerOfTwo(value) + "/" +
                        Mathf.IsPowerOfTwo(value) + " ";
            return text.TrimEnd();
        }

        // Gamma to linear and back on both sides of each piece's boundary.
        public static string ColorSpaceConversions()
        {
            float[] values = { -1.0f, 0.0f, 0.001f, 0.04045f, 0.5f, 1.0f, 2.0f };
            float[] linear = { -0.0773993805f, 0.0f, 7.73993816e-05f, 0.00313080498f, 0.214041144f, 1.0f, 4.59479332f };
            float[] gamma = { 0.0f, 0.0f, 0.0129200006f, 0.222211421f, 0.735360622f, 1.0f, 1.37035096f };
            string text = "";
            for (int i = 0; i < values.Length; ++i)
                text += Near(Mathf.GammaToLinearSpace(values[i]), linear[i]) + "/" +
                        Near(Mathf.LinearToGammaSpace(values[i]), gamma[i]) + " ";
            return text.TrimEnd();
        }

        public static string HalfFloats()
        {
            return Mathf.FloatToHalf(1.0f) + " " + Mathf.FloatToHalf(-2.0f) + " " + Mathf.FloatToHalf(65504.0f) + " " +
                   G9(Mathf.HalfToFloat(15360)) + " " + G9(Mathf.HalfToFloat(0x3555)) + " " +
                   float.IsPositiveInfinity(Mathf.HalfToFloat(0x7C00));
        }

        // On the lattice the raw noise is 0, leaving the offset's share.
        public static string PerlinNoiseOnTheLattice()
        {
            return G9(Mathf.PerlinNoise(0.0f, 0.0f)) + " " + G9(Mathf.PerlinNoise(3.0f, 7.0f));
        }

        public static string QuaternionEdgeCases()
        {
            Quaternion identity = Quaternion.identity;
            Quaternion quarterTurnY = Quaternion.AngleAxis(90.0f, new Vector3(0, 2, 0));
            return string.Join(" | ", new string[] {
                // The conjugate, not divided by the squared length.
                Near(Quaternion.Inverse(new Quaternion(0, 0, 0, 2)), 0, 0, 0, 2),
                Near(Quaternion.Inverse(new Quaternion(1, 2, 3, 4)), -1, -2, -3, 4),
                // The short way round: q and -q are one rotation.
                Near(Quaternion.Lerp(identity, new Quaternion(0, 0, 0, -1), 0.5f), 0, 0, 0, 1),
                Near(Quaternion.AngleAxis(90.0f, Vector3.zero), 0, 0, 0, 1),
                Near(quarterTurnY, 0, 0.70710678f, 0, 0.70710678f),
                Near(Quaternion.AxisAngle(new Vector3(0, 0, 3), Mathf.PI), 0, 0, 1, 0),
                // t beyond 1 is clamped by Slerp and extrapolated by SlerpUnclamped.
                Near(Quaternion.Slerp(identity, quarterTurnY, 2.0f), 0, 0.70710678f, 0, 0.70710678f),
                Near(Quaternion.SlerpUnclamped(identity, quarterTurnY, 2.0f), 0, 1, 0, 0),
                Near(Quaternion.FromToRotation(Vector3.forward, Vector3.right), 0, 0.70710678f, 0, 0.70710678f),
                Near(Quaternion.LookRotation(Vector3.right, Vector3.up), 0, 0.70710678f, 0, 0.70710678f),
                // Up parallel to forward: still a rotation that turns z onto forward.
                Near(Quaternion.LookRotation(Vector3.up, Vector3.up) * Vector3.forward, 0, 1, 0) });
        }

        public static string LookRotationOfAZeroVectorIsTheIdentity()
        {
            return Near(Quaternion.LookRotation(Vector3.zero, Vector3.up), 0, 0, 0, 1);
        }

        public static string EulerAndAxisAngle()
        {
            Quaternion q = Quaternion.Euler(0, 90, 0);
            float angle;
            Vector3 axis;
            q.ToAngleAxis(out angle, out axis);
            float identityAngle;
            Vector3 identityAxis;
            // A zero quaternion counts as the identity: no angle, the x axis.
            new Quaternion(0, 0, 0, 0).ToAngleAxis(out identityAngle, out identityAxis);
            return Near(q.eulerAngles, 0, 90, 0) + " " + Near(angle, 90) + " " + Near(axis, 0, 1, 0) + " " +
                   Near(identityAngle, 0) + " " + Near(identityAxis, 1, 0, 0) + " " +
                   Near(new Quaternion(0, 0, 0, 0).eulerAngles, 0, 0, 0);
        }

        public static string VectorOperations()
        {
            Vector3 normal = new Vector3(0, 0, 2);
            Vector3 tangent = new Vector3(1, 0, 1);
            Vector3.OrthoNormalize(ref normal, ref tangent);
            return string.Join(" | ", new string[] {
                Near(normal, 0, 0, 1), Near(tangent, 1, 0, 0),
                // t is clamped into [0, 1].
                Near(Vector3.Slerp(Vector3.right, Vector3.up, 5.0f), 0, 1, 0),
                Near(Vector3.Slerp(Vector3.right, Vector3.up * 3.0f, 0.5f), 1.41421356f, 1.41421356f, 0),
                Near(Vector3.RotateTowards(Vector3.right, Vector3.forward, Mathf.PI / 4.0f, 0.0f),
                     0.70710678f, 0, 0.70710678f) });
        }

        public static string MatrixOperations()
        {
            Matrix4x4 trs =
                Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.AngleAxis(90.0f, Vector3.up), new Vector3(2, 2, 2));
            Matrix4x4 inverse = trs.inverse;
            Matrix4x4 singular = new Matrix4x4();
            Matrix4x4 unused;
            Matrix4x4 ortho = Matrix4x4.Ortho(-1, 1, -1, 1, 0.1f, 10);
            Matrix4x4 perspective = Matrix4x4.Perspective(90.0f, 1.0f, 1.0f, 10.0f);
            return string.Join(" | ", new string[] {
                Near(trs.m03, 1) + "," + Near(trs.m13, 2) + "," + Near(trs.m23, 3) + "," + Near(trs.m02, 2),
                Near(inverse.m03, 1.5f) + "," + Near(inverse.m00 * 2.0f, 0),
                Matrix4x4.identity.isIdentity + "," + trs.isIdentity + "," + trs.transpose.transpose.isIdentity,
                Near(trs.transpose.m30, 1) + "," + Near(trs.transpose.m03, 0),
                Matrix4x4.Invert(singular, out unused) + "," + Matrix4x4.Invert(trs, out unused),
                Near(ortho.m00, 1) + "," + Near(ortho.m22, -2.0f / 9.9f),
                Near(perspective.m00, 1) + "," + Near(perspective.m32, -1) });
        }

        public static string BoundsQueries()
        {
            Bounds box = new Bounds(new Vector3(0, 0, 0), new Vector3(2, 2, 2));
            float distance;
            bool hit = box.IntersectRay(new Ray(new Vector3(-5, 0, 0), Vector3.right), out distance);
            return string.Join(" | ", new string[] {
                box.Contains(new Vector3(0.5f, 0.5f, 0.5f)) + "," + box.Contains(new Vector3(2, 0, 0)),
                Near(box.SqrDistance(new Vector3(3, 0, 0)), 4) + "," + Near(box.SqrDistance(Vector3.zero), 0),
                hit + "," + Near(distance, 4) + "," + box.IntersectRay(new Ray(new Vector3(-5, 3, 0), Vector3.right)),
                Near(box.ClosestPoint(new Vector3(5, 0.5f, -7)), 1, 0.5f, -1) });
        }
    }
}
