using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The base class of script objects that live outside game objects (shared data and
    /// settings). Make them with <see cref="CreateInstance(Type)"/>; they get Awake and OnEnable
    /// when made.
    /// </summary>
    public class ScriptableObject : Object
    {
        /// <summary>
        /// Prefer <see cref="CreateInstance(Type)"/>: an instance made with <c>new</c> gets its
        /// engine object here, with a warning in the log.
        /// </summary>
        public ScriptableObject()
        {
            // An instance the engine makes already carries its instance ID here; one made with
            // "new" gets its native counterpart now.
            if (GetInstanceID() == 0)
                CreateNativeForNew();
        }

        // Kept out of the constructor, so that the internal call is bound only when "new" is used.
        [MethodImpl(MethodImplOptions.NoInlining)]
        private void CreateNativeForNew()
        {
            Internal_CreateScriptableObject(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateScriptableObject(ScriptableObject self);

        /// <summary>Marks the object as changed for the authoring tool; the player does nothing.</summary>
        [Obsolete("Use EditorUtility.SetDirty instead")]
        public void SetDirty()
        {
            INTERNAL_CALL_SetDirty(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetDirty(ScriptableObject self);

        /// <summary>
        /// A new instance of the script class named <paramref name="className"/>, or null with the
        /// reason in the log.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject CreateInstance(string className);

        /// <summary>
        /// A new instance of the script class <paramref name="type"/>, or null (a null type, or a
        /// class that cannot be used).
        /// </summary>
        public static ScriptableObject CreateInstance(Type type)
        {
            return CreateInstanceFromType(type);
        }

        /// <summary>A new instance of <typeparamref name="T"/>.</summary>
        public static T CreateInstance<T>() where T : ScriptableObject
        {
            return (T)CreateInstance(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern ScriptableObject CreateInstanceFromType(Type type);
    }
}
