using System;
using System.Collections.Generic;
using KavriEngine;
using KavriEngine.Serialization;

// Script classes whose serialized fields the script data tests write, read and describe.
namespace KavriTests.ScriptData
{
    public class BoolThenInt : MonoBehaviour
    {
        public bool flag = true;
        public int number = 0x01020304;
    }

    public class StringFields : MonoBehaviour
    {
        public string text = "hello";
        public string missing;
        public int after = 9;
    }

    public class Primitives : MonoBehaviour
    {
        public sbyte s8 = -2;
        public short s16 = -3;
        public ushort u16 = 4;
        public char letter = 'A';
        public uint u32 = 5;
        public long s64 = -6;
        public ulong u64 = 7;
        public float single = 1.5f;
        public double dbl = 2.25;
    }

    public class MathFields : MonoBehaviour
    {
        public Vector2 v2;
        public Vector3 v3;
        public Vector4 v4;
        public Quaternion rotation;
        public Rect rect;
        public Matrix4x4 matrix;
        public Bounds bounds;
        public Color color;
        public Color32 color32;
        public LayerMask mask;
    }

    public struct Pair
    {
        public int a;
        public short b;
    }

    [Serializable]
    public struct SerializablePair
    {
        public int a;
        public short b;
    }

    public class ArrayFields : MonoBehaviour
    {
        public byte[] bytes = { 1, 2, 3 };
        public bool[] flags = { true, false, true, true, false };
        public short[] shorts = { -1, 2 };
        public int[] numbers;
        public Vector3[] points = { new Vector3(1, 2, 3), new Vector3(4, 5, 6) };
        public SerializablePair[] pairs = { new SerializablePair { a = 7, b = 8 } };
        public string[] names = { "ab", null };
        public List<int> list = MakeList();
        public List<float> nullList;

        static List<int> MakeList()
        {
            List<int> list = new List<int>(8);
            list.Add(1);
            list.Add(2);
            list.Add(3);
            return list;
        }

        public int ListCapacity() { return list.Capacity; }
    }

    public class EmptyArrays : MonoBehaviour
    {
        public byte[] bytes;
        public bool[] flags;
        public short[] shorts;
        public int[] numbers;
        public Vector3[] points;
        public SerializablePair[] pairs;
        public string[] names;
        public List<int> list;
        public List<float> nullList;
    }

    // Fields whose stored counts the crafted-data tests damage, one at a time.
    public class CountTargets : MonoBehaviour
    {
        public int[] numbers;
        public string text;
        public SerializablePair[] pairs;
        public List<int> list;
        public Inner[] inners;
    }

    public enum ByteEnum : byte { One = 1, Two = 2 }
    public enum IntEnum { Big = 0x10000 }
    public enum ShortEnum : short { Small = 3 }

    [Serializable]
    public class NotSerializableReference
    {
        public int value;
    }

    // A field of its own class is left out (it would nest without end).
    [Serializable]
    public class SelfHolder
    {
        public SelfHolder self;
        public int value;
    }

    public class Selection : MonoBehaviour
    {
        public int publicField = 1;
        [SerializeField] private int serializedPrivate = 2;
        private int hidden = 3;
        public readonly int readOnly = 4;
        public static int shared = 5;
        public const int constant = 6;
        [NonSerialized] public int notSerialized = 7;
        public Action callback;
        public event Action happened;
        public Selection self;
        public ByteEnum byteEnum = ByteEnum.Two;
        public IntEnum intEnum = IntEnum.Big;
        public ShortEnum shortEnum = ShortEnum.Small;
        public Dictionary<int, int> dictionary;
        public int[][] jagged;
        public List<int[]> listOfArrays;
        public int[,] square;
        public Pair unmarkedStruct;
        public SelfHolder holder;

        public int Hidden() { return hidden + serializedPrivate + readOnly; }
        public void Raise() { if (happened != null) happened(); }
    }

    [SerializePrivateVariables]
    public class PrivateScript : MonoBehaviour
    {
        private int first = 11;
        private string second = "b";

        public string Describe() { return first + second; }
    }

    public class BaseScript : MonoBehaviour
    {
        public int baseValue = 1;
    }

    public class DerivedScript : BaseScript
    {
        public int derivedValue = 2;
    }

    [Serializable]
    public class Inner
    {
        public int value = 5;
        public string name = "inner";
    }

    [Serializable]
    public struct Point
    {
        public int x;
        public int y;
    }

    [Serializable]
    public struct Outer
    {
        public int first;
        public Point point;
        public int last;
    }

    public class NestedScript : MonoBehaviour
    {
        public int before = 1;
        public Inner inner;
        public Outer outer;
        public Point[] points;
        public List<Inner> items;
        public int after = 2;
    }

    // A composition cycle: each level nests the other class one level deeper.
    [Serializable]
    public class ChainA
    {
        public ChainB next;
        public string label = "a";
        public ShortLived depthValue;
    }

    [Serializable]
    public class ChainB
    {
        public ChainA next;
        public List<int> numbers;
        public string note = "b";
    }

    [Serializable]
    public struct ShortLived
    {
        public int value;
    }

    public class DeepScript : MonoBehaviour
    {
        public ChainA chain;
    }

    public static class CallbackLog
    {
        public static List<string> entries = new List<string>();

        public static string Take()
        {
            string text = string.Join(",", entries.ToArray());
            entries.Clear();
            return text;
        }
    }

    [Serializable]
    public class CallbackInner : ISerializationCallbackReceiver
    {
        public int value;

        public void OnBeforeSerialize() { CallbackLog.entries.Add("inner.before"); }
        public void OnAfterDeserialize() { CallbackLog.entries.Add("inner.after:" + value); }
    }

    public class CallbackScript : MonoBehaviour, ISerializationCallbackReceiver
    {
        public int first;
        public CallbackInner nested;
        public int last;

        public virtual void OnBeforeSerialize() { CallbackLog.entries.Add("script.before"); }
        public virtual void OnAfterDeserialize() { CallbackLog.entries.Add("script.after:" + first + "/" + last); }
    }

    public class DerivedCallbackScript : CallbackScript
    {
        public override void OnBeforeSerialize() { CallbackLog.entries.Add("derived.before"); }
        public override void OnAfterDeserialize() { CallbackLog.entries.Add("derived.after"); }
    }

    public class ThrowingCallbackScript : MonoBehaviour, ISerializationCallbackReceiver
    {
        public int value;

        public void OnBeforeSerialize() { throw new InvalidOperationException("before failed"); }
        public void OnAfterDeserialize() { throw new InvalidOperationException("after failed"); }
    }

    public class ReferenceScript : MonoBehaviour
    {
        public BaseScript target;
        public KavriEngine.Object anything;
        public BaseScript[] targets;
        public int after = 3;
    }

    // Eight fields of mixed kinds, as the script data benchmark reads and writes them.
    public class MixedFields : MonoBehaviour
    {
        public int count = 3;
        public float speed = 2.5f;
        public bool active = true;
        public Vector3 position = new Vector3(1, 2, 3);
        public string title = "mixed";
        public Color tint = new Color(1, 0.5f, 0.25f, 1);
        public long stamp = 1234567890123;
        public byte level = 7;
    }

    // The same script as stored by an older version, and as it reads now.
    public class LayoutOld : MonoBehaviour
    {
        public int oldName = 17;
        public int number = 8;
        public string removed = "gone";
        public Vector3 position;
    }

    public class LayoutNew : MonoBehaviour
    {
        [FormerlySerializedAs("oldName")] public int renamed = 1;
        public float number = 1.5f;
        public int added = 42;
        public Vector3 position;
    }

    // Curves, gradients, offsets and styles: their fields, arrays and lists, and a text of every
    // value they hold (the tests compare what was written with what was read).
    public class WrappedFields : MonoBehaviour
    {
        public AnimationCurve curve;
        public Gradient gradient = new Gradient();
        public RectOffset offset = new RectOffset(1, 2, 3, 4);
        public GUIStyle style;
        public int after = 7;
        public AnimationCurve[] curves;
        public List<RectOffset> offsets;
        public GUIStyle[] styles;
        public List<Gradient> gradients;

        public void Fill()
        {
            curve = new AnimationCurve(new Keyframe(0, 1, 0.5f, -0.5f), new Keyframe(2, 3));
            curve.preWrapMode = WrapMode.PingPong;
            curve.postWrapMode = WrapMode.ClampForever;
            gradient.SetKeys(new[] { new GradientColorKey(new Color(1, 0, 0, 1), 0),
                                     new GradientColorKey(new Color(0, 0, 1, 1), 0.5f),
                                     new GradientColorKey(new Color(0, 1, 0, 1), 1) },
                             new[] { new GradientAlphaKey(0.2f, 0), new GradientAlphaKey(1, 1) });
            offset = new RectOffset(-1, 20, 300, 4000);
            style = MakeStyle("abc");
            after = -5;
            curves = new[] { null, new AnimationCurve(new Keyframe(1, 1)) };
            offsets = new List<RectOffset> { new RectOffset(5, 6, 7, 8), null };
            styles = new[] { MakeStyle("first"), null, MakeStyle("third") };
            gradients = new List<Gradient> { new Gradient() };
        }

        static GUIStyle MakeStyle(string name)
        {
            var made = new GUIStyle();
            made.name = name;
            made.fontSize = 14;
            made.fontStyle = 2;
            made.alignment = 4;
            made.wordWrap = true;
            made.richText = false;
            made.clipping = 1;
            made.imagePosition = 3;
            made.contentOffset = new Vector2(1.5f, -2);
            made.fixedWidth = 120;
            made.fixedHeight = 30;
            made.stretchWidth = false;
            made.stretchHeight = true;
            made.normal.textColor = new Color(0.25f, 0.5f, 0.75f, 1);
            made.onFocused.textColor = new Color(1, 1, 1, 0.5f);
            made.border.left = 9;
            made.overflow.bottom = -3;
            return made;
        }

        public string Describe()
        {
            var text = new System.Text.StringBuilder();
            text.Append("curve ").Append(Text(curve)).Append('\n');
            text.Append("gradient ").Append(Text(gradient)).Append('\n');
            text.Append("offset ").Append(Text(offset)).Append('\n');
            text.Append("style ").Append(Text(style)).Append('\n');
            text.Append("after ").Append(after).Append('\n');
            text.Append("curves");
            if (curves != null) foreach (var each in curves) text.Append(" [").Append(Text(each)).Append(']');
            text.Append("\noffsets");
            if (offsets != null) foreach (var each in offsets) text.Append(" [").Append(Text(each)).Append(']');
            text.Append("\nstyles");
            if (styles != null) foreach (var each in styles) text.Append(" [").Append(Text(each)).Append(']');
            text.Append("\ngradients");
            if (gradients != null) foreach (var each in gradients) text.Append(" [").Append(Text(each)).Append(']');
            return text.ToString();
        }

        public static string Text(AnimationCurve value)
        {
            if (value == null) return "null";
            var text = new System.Text.StringBuilder();
            foreach (var key in value.keys)
                text.AppendFormat("({0} {1} {2} {3})", F(key.time), F(key.value), F(key.inTangent), F(key.outTangent));
            return text.Append(' ').Append(value.preWrapMode).Append('/').Append(value.postWrapMode).ToString();
        }

        public static string Text(Gradient value)
        {
            if (value == null) return "null";
            var text = new System.Text.StringBuilder();
            foreach (var key in value.colorKeys) text.AppendFormat("c{0}@{1}", C(key.color), F(key.time));
            foreach (var key in value.alphaKeys) text.AppendFormat(" a{0}@{1}", F(key.alpha), F(key.time));
            return text.ToString();
        }

        static string C(Color color)
        {
            return string.Format("({0} {1} {2} {3})", F(color.r), F(color.g), F(color.b), F(color.a));
        }

        static string V(Vector2 vector)
        {
            return string.Format("({0} {1})", F(vector.x), F(vector.y));
        }

        // Thousandths: formatting a float needs a native helper the tests do not load.
        static string F(float value)
        {
            return ((int)Math.Round(value * 1000)).ToString();
        }

        public static string Text(RectOffset value)
        {
            return value == null ? "null" : value.ToString();
        }

        public static string Text(GUIStyle value)
        {
            if (value == null) return "null";
            return string.Format("'{0}' size {1} fontStyle {2} align {3} wrap {4} rich {5} clip {6} image {7} " +
                                 "offset {8} fixed {9}x{10} stretch {11}/{12} normal {13} onFocused {14} " +
                                 "hover {15} border {16} overflow {17} padding {18}",
                                 value.name, value.fontSize, value.fontStyle, value.alignment, value.wordWrap,
                                 value.richText, value.clipping, value.imagePosition, V(value.contentOffset),
                                 F(value.fixedWidth), F(value.fixedHeight), value.stretchWidth, value.stretchHeight,
                                 C(value.normal.textColor), C(value.onFocused.textColor), C(value.hover.textColor),
                                 value.border, value.overflow, value.padding);
        }
    }

    // A gradient as an older layout stored it: one colour time ("ctime3") missing.
    [Serializable]
    public class GradientNEW
    {
        public Color32 key0 = new Color32(255, 0, 0, 255), key1 = new Color32(0, 255, 0, 128), key2,
                       key3 = new Color32(0, 0, 255, 255), key4, key5, key6, key7;
        public ushort ctime0 = 0, ctime1 = 30000, ctime2 = 65535, ctime4, ctime5, ctime6, ctime7;
        public ushort atime0 = 0, atime1 = 65535, atime2, atime3, atime4, atime5, atime6, atime7;
        public byte m_NumColorKeys = 4, m_NumAlphaKeys = 2;
    }

    public class OlderGradientLayout : MonoBehaviour
    {
        public GradientNEW gradient = new GradientNEW();
        public int after = 11;
    }
}
