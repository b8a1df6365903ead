using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSaveInEditor = 4,
        NotEditable = 8,
        DontSaveInBuild = 16,
        DontUnloadUnusedAsset = 32,
        DontSave = 52,
        HideAndDontSave = 61
    }

    // The managed side of an engine object. The engine reads and writes the first two instance
    // fields directly: the native instance ID, then the native object's address (zero once the
    // native object is destroyed, so a destroyed object compares equal to null).
    public class Object
    {
#pragma warning disable 649 // written by the engine
        private int m_InstanceID;
        private IntPtr m_CachedPtr;
#pragma warning restore 649

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        internal IntPtr GetCachedPtr()
        {
            return m_CachedPtr;
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        // A destroyed object equals null; two live references are equal when they wrap one
        // native object.
        static bool CompareBaseObjects(Object left, Object right)
        {
            bool leftIsNull = (object)left == null || left.m_CachedPtr == IntPtr.Zero;
            bool rightIsNull = (object)right == null || right.m_CachedPtr == IntPtr.Zero;
            if (leftIsNull || rightIsNull)
                return leftIsNull && rightIsNull;
            return left.m_InstanceID == right.m_InstanceID;
        }

        public string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public override string ToString()
        {
            return ToString(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string ToString(Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_CloneSingle(Object data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);

        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        public static T Instantiate<T>(T original) where T : Object
        {
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return (T)Internal_CloneSingle(original);
        }

        static void CheckNullArgument(object arg, string message)
        {
            if (arg == null)
                throw new ArgumentException(message);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);

        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static T[] FindObjectsOfType<T>() where T : Object
        {
            Object[] found = FindObjectsOfType(typeof(T));
            if (found == null)
                return null;
            T[] result = new T[found.Length];
            for (int i = 0; i < found.Length; ++i)
                result[i] = (T)found[i];
            return result;
        }

        public static Object FindObjectOfType(Type type)
        {
            Object[] found = FindObjectsOfType(type);
            return found != null && found.Length > 0 ? found[0] : null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindSceneObjectsOfType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeIncludingAssets(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool DoesObjectWithInstanceIDExist(int instanceID);
    }
}
