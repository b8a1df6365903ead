using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KavriEngine;

// A script with a field of every kind the game builder writes; at Start it prints each value
// on a line of its own ("probe <field>=<value>"), which the round-trip test compares.
namespace Probe
{
    public enum Mode { Off, On, Auto = 7 }
    public enum Level : byte { Low, High = 200 }

    [Serializable]
    public class Leg
    {
        public int steps;
        public string label;
        public Vector2 at;
    }

    [Serializable]
    public struct Pair
    {
        public short a;
        public bool b;
    }

    public class FieldProbe : MonoBehaviour
    {
        public bool flag;
        public sbyte s8;
        public byte u8;
        public short s16;
        public ushort u16;
        public char letter;
        public int count;
        public uint u32;
        public long s64;
        public ulong u64;
        public float speed;
        public double precise;
        public string title;
        public Mode mode;
        public Level level;
        public Vector2 v2;
        public Vector3 v3;
        public Vector4 v4;
        public Quaternion turn;
        public Rect area;
        public Color tint;
        public Color32 tint32;
        public Matrix4x4 matrix;
        public Bounds box;
        public LayerMask mask;
        public int[] numbers;
        public List<string> names;
        public bool[] flags;
        public Vector3[] path;
        public Leg leg;
        public Leg[] legs;
        public List<Pair> pairs;
        public GameObject other;
        public Transform otherTransform;
        public GameObject[] others;
        public GameObject nobody;
        public TextAsset lore;
        public Material plain;
        public Material[] materials;
        public AnimationClip nod;
        public AnimationClip noClip;
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset padding;
        public GUIStyle style;
        public AnimationCurve[] curves;

        static string F(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        static string V(params float[] values)
        {
            var text = new StringBuilder("(");
            for (int i = 0; i < values.Length; ++i)
                text.Append(i == 0 ? "" : " ").Append(F(values[i]));
            return text.Append(')').ToString();
        }

        static string C(Color c)
        {
            return V(c.r, c.g, c.b, c.a);
        }

        static string Name(KavriEngine.Object target)
        {
            return (object)target == null ? "null" : target.name;
        }

        static string Curve(AnimationCurve value)
        {
            if (value == null)
                return "null";
            var text = new StringBuilder();
            foreach (var key in value.keys)
                text.Append(V(key.time, key.value, key.inTangent, key.outTangent));
            text.Append(' ').Append((int)value.preWrapMode).Append('/').Append((int)value.postWrapMode);
            return text.ToString();
        }

        static void Print(string field, object value)
        {
            Console.WriteLine("probe " + field + "=" + value);
        }

        void Start()
        {
            Print("flag", flag);
            Print("s8", s8);
            Print("u8", u8);
            Print("s16", s16);
            Print("u16", u16);
            Print("letter", letter);
            Print("count", count);
            Print("u32", u32);
            Print("s64", s64);
            Print("u64", u64);
            Print("speed", F(speed));
            Print("precise", precise.ToString("R", CultureInfo.InvariantCulture));
            // The console may not print every character: the umlaut and the sharp s are spelt out.
            Print("title", title.Replace("ü", "ue").Replace("ß", "ss"));
            Print("mode", mode);
            Print("level", level);
            Print("v2", V(v2.x, v2.y));
            Print("v3", V(v3.x, v3.y, v3.z));
            Print("v4", V(v4.x, v4.y, v4.z, v4.w));
            Print("turn", V(turn.x, turn.y, turn.z, turn.w));
            Print("area", V(area.x, area.y, area.width, area.height));
            Print("tint", C(tint));
            Print("tint32", tint32.r + " " + tint32.g + " " + tint32.b + " " + tint32.a);
            Print("matrix",
                  V(matrix.m00, matrix.m01, matrix.m02, matrix.m03, matrix.m10, matrix.m11, matrix.m12, matrix.m13,
                    matrix.m20, matrix.m21, matrix.m22, matrix.m23, matrix.m30, matrix.m31, matrix.m32, matrix.m33));
            Print("box", V(box.center.x, box.center.y, box.center.z, box.extents.x, box.extents.y, box.extents.z));
            Print("mask", mask.value);
            Print("numbers", string.Join(",", numbers));
            Print("names", string.Join(",", names));
            Print("flags", string.Join(",", flags));
            var points = new StringBuilder();
            foreach (var point in path)
                points.Append(V(point.x, point.y, point.z));
            Print("path", points);
            Print("leg", leg.steps + " " + leg.label + " " + V(leg.at.x, leg.at.y));
            var legText = new StringBuilder();
            foreach (var each in legs)
                legText.Append('[').Append(each.steps).Append(' ').Append(each.label).Append(']');
            Print("legs", legText);
            var pairText = new StringBuilder();
            foreach (var each in pairs)
                pairText.Append('[').Append(each.a).Append(' ').Append(each.b).Append(']');
            Print("pairs", pairText);
            Print("other", Name(other));
            Print("otherTransform", Name(otherTransform));
            Print("others", others.Length + " " + Name(others[0]) + " " + Name(others[1]));
            Print("nobody", Name(nobody));
            Print("lore", Name(lore) + " " + (lore == null ? "" : lore.text.Trim()));
            Print("plain", Name(plain) + " " + (plain == null ? "" : plain.shader.name));
            Print("materials",
                  materials.Length + " " + Name(materials[0]) + " " + Name(materials[1]) + " " + Name(materials[2]));
            Print("nod", Name(nod) + " " + (nod == null ? "" : nod.length.ToString(CultureInfo.InvariantCulture)));
            Print("noClip", Name(noClip));
            Print("curve", Curve(curve));
            var gradientText = new StringBuilder();
            foreach (var key in gradient.colorKeys)
                gradientText.Append(C(key.color)).Append('@').Append(F(key.time)).Append(' ');
            foreach (var key in gradient.alphaKeys)
                gradientText.Append(F(key.alpha)).Append('@').Append(F(key.time)).Append(' ');
            Print("gradient", gradientText.ToString().TrimEnd());
            Print("padding", padding);
            Print("style", "'" + style.name + "' size " + style.fontSize + " bold " + style.fontStyle + " align " +
                               style.alignment + " wrap " + style.wordWrap + " rich " + style.richText + " clip " +
                               style.clipping + " image " + style.imagePosition + " offset " +
                               V(style.contentOffset.x, style.contentOffset.y) + " fixed " + F(style.fixedWidth) + "x" +
                               F(style.fixedHeight) + " stretch " + style.stretchWidth + "/" + style.stretchHeight +
                               " hover " + C(style.hover.textColor) + " normal " + C(style.normal.textColor) +
                               " border " + style.border + " overflow " + style.overflow);
            Print("curves", curves.Length + " " + Curve(curves[0]) + " " + Curve(curves[1]));
            Console.WriteLine("probe done");
        }
    }
}
