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
}
