using System;
using System.Globalization;
using KavriEngine;

namespace KavriBindingTests
{
    // The managed operators and helpers of the math value types. Each method answers its results
    // as text, floats rounded to four decimals ("0.####"), so that the expected values can be
    // worked out by hand.
    public static class CoreApiValueTypeTests
    {
        static string F(float value)
        {
            return ((double)value).ToString("0.####", CultureInfo.InvariantCulture);
        }

        static string F(Vector2 v) { return F(v.x) + "," + F(v.y); }
        static string F(Vector3 v) { return F(v.x) + "," + F(v.y) + "," + F(v.z); }
        static string F(Vector4 v) { return F(v.x) + "," + F(v.y) + "," + F(v.z) + "," + F(v.w); }
        static string F(Quaternion q) { return F(q.x) + "," + F(q.y) + "," + F(q.z) + "," + F(q.w); }
        static string F(Color c) { return F(c.r) + "," + F(c.g) + "," + F(c.b) + "," + F(c.a); }

        static string Join(params object[] parts)
        {
            string[] texts = new string[parts.Length];
            for (int i = 0; i < parts.Length; ++i)
                texts[i] = Convert.ToString(parts[i], CultureInfo.InvariantCulture);
            return String.Join(" ", texts);
        }

        static string Throws(Func<float> read)
        {
            try
            {
                return F(read());
            }
            catch (IndexOutOfRangeException)
            {
                return "out of range";
            }
        }

        public static string Vector3Equality()
        {
            Vector3 a = new Vector3(1, 2, 3);
            return Join(a == new Vector3(1, 2, 3.000001f), a == new Vector3(1, 2, 3.0001f),
                        a != new Vector3(1, 2, 3.0001f), a.Equals(new Vector3(1, 2, 3.000001f)),
                        a.Equals(new Vector3(1, 2, 3)), a.Equals("(1, 2, 3)"));
        }

        public static string Vector3Products()
        {
            return Join(F(Vector3.Dot(new Vector3(1, 2, 3), new Vector3(4, -5, 6))),
                        F(Vector3.Cross(new Vector3(1, 0, 0), new Vector3(0, 1, 0))),
                        F(Vector3.Cross(new Vector3(1, 2, 3), new Vector3(4, 5, 6))),
                        F(Vector3.Scale(new Vector3(1, 2, 3), new Vector3(2, 3, 4))),
                        F(Vector3.Min(new Vector3(1, 5, 3), new Vector3(4, 2, 6))),
                        F(Vector3.Max(new Vector3(1, 5, 3), new Vector3(4, 2, 6))));
        }

        public static string Vector3Lengths()
        {
            return Join(F(Vector3.Distance(new Vector3(1, 1, 1), new Vector3(4, 5, 1))),
                        F(Vector3.Magnitude(new Vector3(2, 3, 6))), F(Vector3.SqrMagnitude(new Vector3(2, 3, 6))),
                        F(new Vector3(3, 0, 4).normalized), F(Vector3.zero.normalized),
                        F(Vector3.ClampMagnitude(new Vector3(3, 4, 0), 2.5f)),
                        F(Vector3.ClampMagnitude(new Vector3(3, 4, 0), 6)));
        }

        public static string Vector3Interpolation()
        {
            Vector3 from = Vector3.zero, to = new Vector3(10, 20, 30);
            return Join(F(Vector3.Lerp(from, to, 0.25f)), F(Vector3.Lerp(from, to, 2)), F(Vector3.Lerp(from, to, -1)),
                        F(Vector3.LerpUnclamped(from, to, 2)),
                        F(Vector3.MoveTowards(Vector3.zero, new Vector3(10, 0, 0), 3)),
                        F(Vector3.MoveTowards(Vector3.zero, new Vector3(10, 0, 0), 20)));
        }

        public static string Vector3Directions()
        {
            return Join(F(Vector3.Project(new Vector3(1, 1, 0), new Vector3(2, 0, 0))),
                        F(Vector3.Project(new Vector3(1, 1, 0), Vector3.zero)),
                        F(Vector3.ProjectOnPlane(new Vector3(1, 1, 0), new Vector3(0, 1, 0))),
                        F(Vector3.Reflect(new Vector3(1, -1, 0), new Vector3(0, 1, 0))),
                        F(Vector3.Angle(new Vector3(1, 0, 0), new Vector3(0, 1, 0))),
                        F(Vector3.Angle(new Vector3(1, 0, 0), new Vector3(-2, 0, 0))),
                        F(Vector3.Angle(Vector3.zero, new Vector3(1, 0, 0))),
                        F(Vector3.Angle(new Vector3(1, 0, 0), new Vector3(1, 1, 0))));
        }

        public static string Vector3Components()
        {
            Vector3 v = new Vector3(1, 2, 3);
            v[1] = 7;
            Vector3 scaled = v;
            scaled.Scale(new Vector3(2, 2, 2));
            return Join(F(v[0]), F(v[1]), F(v[2]), Throws(() => v[3]), F(scaled),
                        F(Vector3.back + Vector3.left + Vector3.down), new Vector3(1, 2.26f, -3).ToString());
        }

        public static string Vector2Surface()
        {
            Vector2 a = new Vector2(3, 4);
            Vector3 widened = a;
            Vector2 narrowed = new Vector3(5, 6, 7);
            return Join(a == new Vector2(3, 4.000001f), a == new Vector2(3, 4.001f), F(a.magnitude), F(a.normalized),
                        F(Vector2.Distance(Vector2.zero, a)), F(Vector2.Dot(a, new Vector2(-1, 2))),
                        F(Vector2.Lerp(Vector2.zero, a, 0.5f)), F(Vector2.MoveTowards(Vector2.zero, a, 1)),
                        F(Vector2.Angle(Vector2.right, Vector2.up)), F(Vector2.Reflect(new Vector2(1, -1), Vector2.up)),
                        F(Vector2.ClampMagnitude(a, 1)), F(widened), F(narrowed),
                        F(Vector2.Scale(a, new Vector2(2, -1))), Throws(() => a[2]));
        }

        public static string Vector4Surface()
        {
            Vector4 a = new Vector4(1, 2, 3, 4);
            Vector3 dropped = a;
            return Join(a == new Vector4(1, 2, 3, 4.000001f), a != new Vector4(1, 2, 3, 5), F(Vector4.Dot(a, a)),
                        F(a.magnitude), F(Vector4.Lerp(Vector4.zero, a, 0.5f)), F(a * 2 - Vector4.one), F(dropped),
                        F((Vector4)new Vector3(1, 2, 3)), F(new Vector4(0, 0, 0, 2).normalized),
                        F(Vector4.Distance(a, a)));
        }

        public static string QuaternionSurface()
        {
            Quaternion quarter = Quaternion.AngleAxis(90, Vector3.up);
            Quaternion half = Quaternion.AngleAxis(180, Vector3.up);
            Quaternion third = Quaternion.AngleAxis(120, Vector3.up);
            Quaternion q = Quaternion.identity;
            q[2] = 0.5f;
            return Join(Quaternion.identity == new Quaternion(0, 0, 0.0001f, 1), Quaternion.identity == quarter,
                        Quaternion.identity != quarter, F(Quaternion.Dot(Quaternion.identity, quarter)),
                        F(Quaternion.Angle(Quaternion.identity, quarter)), F(Quaternion.Angle(quarter, half)),
                        F(Quaternion.Angle(quarter, quarter)),
                        F(Quaternion.RotateTowards(Quaternion.identity, third, 60)),
                        F(Quaternion.RotateTowards(Quaternion.identity, quarter, 180)), F(q), Throws(() => q[4]));
        }

        public static string ColorSurface()
        {
            Color a = new Color(0.2f, 0.4f, 0.6f, 0.8f);
            return Join(F(new Color(0.5f, 0.25f, 0)), F(a + Color.white), F(a - Color.clear), F(a * Color.gray),
                        F(a * 2), F(a / 2), F(Color.Lerp(Color.black, Color.white, 0.25f)),
                        F(Color.Lerp(Color.black, Color.white, 3)), F(Color.LerpUnclamped(Color.clear, Color.red, 2)),
                        a == new Color(0.2f, 0.4f, 0.6f, 0.800001f), a == Color.white, F(Color.white.grayscale),
                        F(new Color(1, 0, 0).grayscale), F(a.maxColorComponent), F((Vector4)a),
                        F((Color)new Vector4(1, 2, 3, 4)), a[3] == 0.8f, new Color(1, 0.5f, 0.25f, 0).ToString());
        }

        // What Debug.Log shows of each value type.
        public static string ValueTypeTexts()
        {
            return new Rect(1, 2.5f, 3, 4).ToString() + "|" + new Bounds(Vector3.one, new Vector3(2, 4, 6)).ToString() +
                   "|" + new Ray(Vector3.zero, new Vector3(0, 3, 4)).ToString() + "|" +
                   new Plane(Vector3.up, 1.5f).ToString() + "|" + new Color32(1, 2, 3, 255).ToString() + "|" +
                   new Resolution { width = 800, height = 600, refreshRate = 60 }.ToString();
        }

        public static string Matrix4x4Surface()
        {
            Matrix4x4 move = Matrix4x4.identity;
            move.SetColumn(3, new Vector4(1, 2, 3, 1));
            Matrix4x4 scale = Matrix4x4.Scale(new Vector3(2, 3, 4));
            Matrix4x4 both = move * scale;
            Matrix4x4 projecting = Matrix4x4.identity;
            projecting.SetRow(3, new Vector4(0, 0, 1, 0));
            Matrix4x4 nearly = both;
            nearly[0, 3] += 0.000001f;
            return Join(F(both.MultiplyPoint3x4(new Vector3(1, 1, 1))), F(both.MultiplyVector(new Vector3(1, 1, 1))),
                        F(both.MultiplyPoint(new Vector3(1, 1, 1))), F(projecting.MultiplyPoint(new Vector3(2, 4, 2))),
                        F(both * new Vector4(1, 0, 0, 0)), F(both.GetRow(0)), F(both.GetColumn(3)), F(both[1, 1]),
                        F(both[13]), both == nearly, both == move, both.Equals(nearly), Throws(() => both[4, 0]),
                        Matrix4x4.zero == new Matrix4x4());
        }

        public static string MathfSurface()
        {
            return Join(F(Mathf.Clamp(5, 0, 3)), Mathf.Clamp(-2, 0, 3), F(Mathf.Min(2, -1)), Mathf.Max(2, 7),
                        F(Mathf.InverseLerp(10, 20, 12.5f)), F(Mathf.InverseLerp(5, 5, 7)),
                        F(Mathf.MoveTowards(1, 10, 4)), F(Mathf.MoveTowards(1, 2, 4)), F(Mathf.Repeat(5.5f, 2)),
                        F(Mathf.Repeat(-0.5f, 2)), F(Mathf.PingPong(3, 2)), F(Mathf.DeltaAngle(350, 10)),
                        F(Mathf.DeltaAngle(10, 350)), F(Mathf.LerpAngle(350, 10, 0.5f)),
                        F(Mathf.SmoothStep(0, 10, 0.5f)), F(Mathf.SmoothStep(0, 10, 0.25f)),
                        Mathf.Approximately(1.0f, 1.0000001f), Mathf.Approximately(1.0f, 1.001f), F(Mathf.Sign(-0.0f)),
                        F(Mathf.Sign(-3)), Mathf.FloorToInt(-1.5f), Mathf.CeilToInt(1.2f), Mathf.RoundToInt(2.5f),
                        Mathf.RoundToInt(3.5f), F(Mathf.Atan2(1, 0) * Mathf.Rad2Deg), F(Mathf.Pow(2, 10)),
                        F(Mathf.Log(8, 2)), F(Mathf.LerpUnclamped(0, 10, 1.5f)));
        }
    }
}
