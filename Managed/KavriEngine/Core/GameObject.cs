using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A thing in a scene: a named holder of components (always a <see cref="Transform"/> first)
    /// with its activation, layer and tag. Scripts find components on it by type, add components
    /// and call their methods by name.
    /// </summary>
    public sealed class GameObject : Object
    {
        /// <summary>
        /// A new active game object in the current scene, named <paramref name="name"/>, with a
        /// transform.
        /// </summary>
        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        /// <summary>A new active game object named "New Game Object", with a transform.</summary>
        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        /// <summary>
        /// A new active game object named <paramref name="name"/>, with a transform and then the
        /// given components added in order (as <see cref="AddComponent(Type)"/> adds them).
        /// </summary>
        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type component in components)
                AddComponent(component);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateGameObject(GameObject self, string name);

        /// <summary>
        /// A new game object of the given shape, named after it ("Cube", "Sphere" ...), with a
        /// mesh filter, a collider and a mesh renderer; null for a value outside the enumeration.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        /// <summary>
        /// The first component of the type (an engine class, a script class, a base class or an
        /// interface) on this game object, enabled or not; null when there is none. Throws
        /// <see cref="ArgumentException"/> for a null type.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        /// <summary>The first component of type <typeparamref name="T"/> on this game object, or null.</summary>
        public T GetComponent<T>()
        {
            return (T)(object)GetComponent(typeof(T));
        }

        // Writes its answer into the pointer-sized slot just below the given address.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);

        /// <summary>
        /// The component whose engine class or script class has the given name ("Transform",
        /// "Player"), or null. Slower than the typed forms.
        /// </summary>
        public Component GetComponent(string type)
        {
            return GetComponentByName(type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component GetComponentByName(string type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Array GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                                   bool includeInactive, bool reverse, object resultList);

        /// <summary>
        /// The first component of the type on this game object or its descendants (depth first,
        /// this one first), looking only at active game objects; null when there is none.
        /// </summary>
        public Component GetComponentInChildren(Type type)
        {
            Component[] found = (Component[])GetComponentsInternal(type, false, true, false, false, null);
            return found.Length > 0 ? found[0] : null;
        }

        /// <summary>As <see cref="GetComponentInChildren(Type)"/>, typed.</summary>
        public T GetComponentInChildren<T>()
        {
            return (T)(object)GetComponentInChildren(typeof(T));
        }

        /// <summary>
        /// The first component of the type on this game object or its ancestors (this one first,
        /// then up to the root), looking only at active game objects; null when there is none.
        /// </summary>
        public Component GetComponentInParent(Type type)
        {
            Component[] found = (Component[])GetComponentsInternal(type, false, true, false, true, null);
            return found.Length > 0 ? found[0] : null;
        }

        /// <summary>As <see cref="GetComponentInParent(Type)"/>, typed.</summary>
        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(typeof(T));
        }

        /// <summary>
        /// Every component of the type on this game object, in component order; an empty array when
        /// there is none.
        /// </summary>
        public Component[] GetComponents(Type type)
        {
            return (Component[])GetComponentsInternal(type, false, false, true, false, null);
        }

        /// <summary>Every component of type <typeparamref name="T"/> on this game object, in component order.</summary>
        public T[] GetComponents<T>()
        {
            return (T[])GetComponentsInternal(typeof(T), true, false, true, false, null);
        }

        /// <summary>
        /// Fills <paramref name="results"/> with every component of the type on this game object
        /// (the list is cleared first); reusing one list avoids a new array each call.
        /// </summary>
        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsInternal(type, false, false, true, false, results);
        }

        /// <summary>
        /// Fills <paramref name="results"/> with every component of type <typeparamref name="T"/>
        /// on this game object.
        /// </summary>
        public void GetComponents<T>(List<T> results)
        {
            GetComponentsInternal(typeof(T), false, false, true, false, results);
        }

        /// <summary>
        /// Every component of the type on this game object and its descendants (depth first);
        /// those of inactive game objects only when <paramref name="includeInactive"/> is true.
        /// </summary>
        public Component[] GetComponentsInChildren(Type type, bool includeInactive = false)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, false, null);
        }

        /// <summary>As <see cref="GetComponentsInChildren(Type, bool)"/>, typed.</summary>
        public T[] GetComponentsInChildren<T>(bool includeInactive = false)
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, false, null);
        }

        /// <summary>
        /// Every component of the type on this game object and its ancestors (this one first);
        /// those of inactive game objects only when <paramref name="includeInactive"/> is true.
        /// </summary>
        public Component[] GetComponentsInParent(Type type, bool includeInactive = false)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, true, null);
        }

        /// <summary>As <see cref="GetComponentsInParent(Type, bool)"/>, typed.</summary>
        public T[] GetComponentsInParent<T>(bool includeInactive = false)
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, true, null);
        }

        /// <summary>
        /// Adds the engine component or script named <paramref name="className"/>, first adding what
        /// its <see cref="RequireComponent"/> attributes name; the new component, or null with the
        /// reason in the log.
        /// </summary>
        public Component AddComponent(string className)
        {
            return AddComponentInternal(className);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Component AddComponentInternal(string className);

        /// <summary>
        /// Adds a component of the engine class or script class, first adding what its
        /// <see cref="RequireComponent"/> attributes name; the new component, or null with the
        /// reason in the log (a component that cannot be added twice, a conflicting one ...).
        /// </summary>
        public Component AddComponent(Type componentType)
        {
            return Internal_AddComponentWithType(componentType);
        }

        /// <summary>As <see cref="AddComponent(Type)"/>, typed.</summary>
        public T AddComponent<T>() where T : Component
        {
            return (T)AddComponent(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component Internal_AddComponentWithType(Type componentType);

        /// <summary>The game object's transform: its position, rotation, scale and place in the hierarchy.</summary>
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>
        /// The layer the game object is in, 0 to 31; another value is refused with an error in the
        /// log.
        /// </summary>
        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Reads as <see cref="activeInHierarchy"/> and sets as <see cref="SetActive"/>; use
        /// those (and <see cref="activeSelf"/>) instead.
        /// </summary>
        [Obsolete("GameObject.active is obsolete. Use GameObject.SetActive(), GameObject.activeSelf or " +
                  "GameObject.activeInHierarchy.")]
        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Activates or deactivates the game object itself. Its children follow: a child is active
        /// in the scene only while it and all its ancestors are active. Scripts get OnEnable or
        /// OnDisable as their game object's state in the scene changes.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool value);

        /// <summary>
        /// The game object's own active setting, whatever its parents' (see
        /// <see cref="activeInHierarchy"/>).
        /// </summary>
        public extern bool activeSelf
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether the game object is active in the scene: it and every ancestor are active.</summary>
        public extern bool activeInHierarchy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>
        /// Sets the active setting of the game object and of every descendant. Use
        /// <see cref="SetActive"/> instead.
        /// </summary>
        [Obsolete("gameObject.SetActiveRecursively() is obsolete. Use GameObject.SetActive(), which is now " +
                  "inherited by children.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActiveRecursively(bool state);

        /// <summary>
        /// The authoring tool's static flag; always false in the player, and setting it changes
        /// nothing.
        /// </summary>
        public extern bool isStatic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        internal extern bool isStaticBatchable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>
        /// The game object's tag, one of the tags the game defines ("Untagged" by default).
        /// Setting a tag the game does not define throws <see cref="KavriException"/>.
        /// </summary>
        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Whether the game object has the tag; faster than comparing <see cref="tag"/>. Throws
        /// <see cref="KavriException"/> for a tag the game does not define.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        /// <summary>
        /// An active game object with the tag, or null. Throws <see cref="KavriException"/> for a
        /// tag the game does not define.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);

        /// <summary>The same as <see cref="FindGameObjectWithTag"/>.</summary>
        public static GameObject FindWithTag(string tag)
        {
            return FindGameObjectWithTag(tag);
        }

        /// <summary>
        /// Every active game object with the tag (an empty array when there is none). Throws
        /// <see cref="KavriException"/> for a tag the game does not define.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);

        /// <summary>
        /// The first active game object at the path: a name, or names joined by "/" from a game
        /// object down through its children ("Ship/Turret"); a leading "/" requires the first name
        /// to be a root. Null when nothing matches or the path is null.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);

        /// <summary>
        /// Calls the method named <paramref name="methodName"/> on every script of this game object
        /// and of each of its ancestors, passing <paramref name="value"/> when the method takes an
        /// argument. A method that returns an enumerator runs as a coroutine. Nothing is reported
        /// when no script has the method, whatever <paramref name="options"/> says.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value = null,
                                              SendMessageOptions options = SendMessageOptions.RequireReceiver);

        /// <summary>
        /// As <see cref="SendMessageUpwards(string, object, SendMessageOptions)"/>, without an
        /// argument.
        /// </summary>
        public void SendMessageUpwards(string methodName, SendMessageOptions options)
        {
            SendMessageUpwards(methodName, null, options);
        }

        /// <summary>
        /// Calls the method named <paramref name="methodName"/> on every script of this game
        /// object, passing <paramref name="value"/> when the method takes an argument. A method that
        /// returns an enumerator runs as a coroutine. Nothing is reported when no script has the
        /// method, whatever <paramref name="options"/> says.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value = null,
                                       SendMessageOptions options = SendMessageOptions.RequireReceiver);

        /// <summary>As <see cref="SendMessage(string, object, SendMessageOptions)"/>, without an argument.</summary>
        public void SendMessage(string methodName, SendMessageOptions options)
        {
            SendMessage(methodName, null, options);
        }

        /// <summary>
        /// Calls the method named <paramref name="methodName"/> on every script of this game object
        /// and of all its descendants (depth first), passing <paramref name="parameter"/> when the
        /// method takes an argument. Nothing is reported when no script has the method, whatever
        /// <paramref name="options"/> says.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter = null,
                                            SendMessageOptions options = SendMessageOptions.RequireReceiver);

        /// <summary>
        /// As <see cref="BroadcastMessage(string, object, SendMessageOptions)"/>, without an
        /// argument.
        /// </summary>
        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, options);
        }

        /// <summary>The game object itself.</summary>
        public GameObject gameObject
        {
            get { return this; }
        }
    }
}
