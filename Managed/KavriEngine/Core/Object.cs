using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The base of everything the engine keeps for a game: game objects, components and assets.
    /// A reference to an object the engine has destroyed compares equal to null, so
    /// <c>if (thing)</c> or <c>thing != null</c> tells whether it still exists.
    /// </summary>
    public class Object
    {
        // The engine reads and writes the first two instance fields directly: the native
        // instance ID, then the native object's address (zero once the native object is
        // destroyed, so a destroyed object compares equal to null).
#pragma warning disable 649 // written by the engine
        private int m_InstanceID;
        private IntPtr m_CachedPtr;
#pragma warning restore 649

        /// <summary>
        /// The object's instance ID: unique among the objects of this run of the game (not kept
        /// from one run to the next), and the same for every reference to one object.
        /// </summary>
        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        internal IntPtr GetCachedPtr()
        {
            return m_CachedPtr;
        }

        /// <summary>The instance ID, so that references to one object hash alike.</summary>
        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        /// <summary>
        /// True when <paramref name="other"/> refers to the same engine object; a destroyed
        /// object equals null and every other destroyed object.
        /// </summary>
        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        /// <summary>True when the object exists: the reference is not null and the object is not destroyed.</summary>
        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        /// <summary>
        /// True when both refer to the same engine object; a destroyed object equals null and
        /// every other destroyed object.
        /// </summary>
        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        /// <summary>The opposite of <c>==</c>: a live object differs from null and from a destroyed one.</summary>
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

        /// <summary>
        /// The object's name. A component has its game object's name: setting it renames the
        /// game object. A destroyed object throws <see cref="NullReferenceException"/>.
        /// </summary>
        public string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// <summary>
        /// Whether the object is hidden, kept out of saving or kept from unloading (see
        /// <see cref="HideFlags"/>).
        /// </summary>
        public HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// <summary>
        /// "name (KavriEngine.Type)" with the object's name and its full class name (a script's
        /// own class for a script component); "null" for a destroyed object.
        /// </summary>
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

        /// <summary>
        /// A copy of <paramref name="original"/>, named after it with "(Clone)" appended. Copying
        /// a game object or one of its components copies the game object with all its children
        /// and components, and returns the copy of what was given; the copies are awoken as new
        /// objects. Throws <see cref="ArgumentException"/> for null.
        /// </summary>
        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        /// <summary>
        /// As <see cref="Instantiate(Object)"/>, with the copy's transform placed at
        /// <paramref name="position"/> and turned to <paramref name="rotation"/> in world space.
        /// </summary>
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        /// <summary>As <see cref="Instantiate(Object)"/>, returning the copy as the original's type.</summary>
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

        /// <summary>
        /// Destroys the object <paramref name="t"/> seconds of game time from now; with no delay,
        /// after this frame's updates. A behaviour, or the behaviours of a game object and its
        /// children, stop at once when there is no delay. Destroying a game object destroys its
        /// components and children. A null or already destroyed object is ignored.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        /// <summary>
        /// Destroys the object after this frame's updates (see
        /// <see cref="Destroy(Object, float)"/>).
        /// </summary>
        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        /// <summary>The same as <see cref="Destroy(Object, float)"/>, under its older name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);

        /// <summary>The same as <see cref="Destroy(Object)"/>, under its older name.</summary>
        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0.0f);
        }

        /// <summary>
        /// Destroys the object now, within this call; <paramref name="allowDestroyingAssets"/> is
        /// not looked at. Prefer <see cref="Destroy(Object)"/> in game code. Null is ignored.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        /// <summary>Destroys the object now (see <see cref="DestroyImmediate(Object, bool)"/>).</summary>
        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        /// <summary>
        /// Every object of the type in the loaded scenes: game objects that are active, components
        /// of active game objects, and script objects; assets, and objects marked
        /// <see cref="HideFlags.DontSaveInEditor"/>, are left out. Null, with an error in the log,
        /// when the type does not derive from <see cref="Object"/>.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        /// <summary>As <see cref="FindObjectsOfType(Type)"/>, as an array of <typeparamref name="T"/>.</summary>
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

        /// <summary>The first object <see cref="FindObjectsOfType(Type)"/> finds, or null when there is none.</summary>
        public static Object FindObjectOfType(Type type)
        {
            Object[] found = FindObjectsOfType(type);
            return found != null && found.Length > 0 ? found[0] : null;
        }

        /// <summary>The same as <see cref="FindObjectsOfType(Type)"/>, under its older name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindSceneObjectsOfType(Type type);

        /// <summary>
        /// Every loaded object of the type, assets and objects of inactive game objects included
        /// (objects marked <see cref="HideFlags.DontSaveInEditor"/> are left out).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeIncludingAssets(Type type);

        /// <summary>
        /// Keeps the object when the next level replaces the current one (see
        /// <see cref="Application.LoadLevel(int)"/>). Null or destroyed objects are ignored.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool DoesObjectWithInstanceIDExist(int instanceID);
    }
}
