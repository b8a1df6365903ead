using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The base of everything attached to a game object (transforms, renderers, scripts). Its
    /// queries and messages act on the game object it is attached to.
    /// </summary>
    public class Component : Object
    {
        /// <summary>
        /// The transform of the component's game object. Throws <see cref="KavriException"/> when
        /// the component is not attached to a game object.
        /// </summary>
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The game object the component is attached to.</summary>
        public extern GameObject gameObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The tag of the component's game object (see <see cref="GameObject.tag"/>).</summary>
        public string tag
        {
            get { return gameObject.tag; }
            set { gameObject.tag = value; }
        }

        /// <summary>
        /// The first component of the type on the same game object, or null (see
        /// <see cref="GameObject.GetComponent(Type)"/>).
        /// </summary>
        public Component GetComponent(Type type)
        {
            return gameObject.GetComponent(type);
        }

        /// <summary>The first component of type <typeparamref name="T"/> on the same game object, or null.</summary>
        public T GetComponent<T>()
        {
            return (T)(object)gameObject.GetComponent(typeof(T));
        }

        // Writes its answer into the pointer-sized slot just below the given address.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);

        /// <summary>
        /// The component of the same game object whose engine class or script class has the given
        /// name, or null.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(string type);

        /// <summary>
        /// The first component of the type on the game object or its active descendants (see
        /// <see cref="GameObject.GetComponentInChildren(Type)"/>).
        /// </summary>
        public Component GetComponentInChildren(Type type)
        {
            return gameObject.GetComponentInChildren(type);
        }

        /// <summary>As <see cref="GetComponentInChildren(Type)"/>, typed.</summary>
        public T GetComponentInChildren<T>()
        {
            return (T)(object)GetComponentInChildren(typeof(T));
        }

        /// <summary>
        /// The first component of the type on the game object or its active ancestors (see
        /// <see cref="GameObject.GetComponentInParent(Type)"/>).
        /// </summary>
        public Component GetComponentInParent(Type type)
        {
            return gameObject.GetComponentInParent(type);
        }

        /// <summary>As <see cref="GetComponentInParent(Type)"/>, typed.</summary>
        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(typeof(T));
        }

        /// <summary>Every component of the type on the same game object, in component order.</summary>
        public Component[] GetComponents(Type type)
        {
            return gameObject.GetComponents(type);
        }

        /// <summary>
        /// Every component of type <typeparamref name="T"/> on the same game object, in component
        /// order.
        /// </summary>
        public T[] GetComponents<T>()
        {
            return gameObject.GetComponents<T>();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetComponentsForListInternal(Type searchType, object resultList);

        /// <summary>
        /// Fills <paramref name="results"/> with every component of the type on the same game
        /// object (the list is cleared first). Throws <see cref="ArgumentException"/> for a null type.
        /// </summary>
        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, results);
        }

        /// <summary>
        /// Fills <paramref name="results"/> with every component of type <typeparamref name="T"/>
        /// on the same game object.
        /// </summary>
        public void GetComponents<T>(List<T> results)
        {
            GetComponentsForListInternal(typeof(T), results);
        }

        /// <summary>
        /// Every component of the type on the game object and its descendants (see
        /// <see cref="GameObject.GetComponentsInChildren(Type, bool)"/>).
        /// </summary>
        public Component[] GetComponentsInChildren(Type type, bool includeInactive = false)
        {
            return gameObject.GetComponentsInChildren(type, includeInactive);
        }

        /// <summary>As <see cref="GetComponentsInChildren(Type, bool)"/>, typed.</summary>
        public T[] GetComponentsInChildren<T>(bool includeInactive = false)
        {
            return gameObject.GetComponentsInChildren<T>(includeInactive);
        }

        /// <summary>
        /// Every component of the type on the game object and its ancestors (see
        /// <see cref="GameObject.GetComponentsInParent(Type, bool)"/>).
        /// </summary>
        public Component[] GetComponentsInParent(Type type, bool includeInactive = false)
        {
            return gameObject.GetComponentsInParent(type, includeInactive);
        }

        /// <summary>As <see cref="GetComponentsInParent(Type, bool)"/>, typed.</summary>
        public T[] GetComponentsInParent<T>(bool includeInactive = false)
        {
            return gameObject.GetComponentsInParent<T>(includeInactive);
        }

        /// <summary>
        /// Whether the component's game object has the tag. Throws <see cref="KavriException"/>
        /// for a tag the game does not define.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        /// <summary>
        /// Calls the named method on every script of the game object and of its ancestors (see
        /// <see cref="GameObject.SendMessageUpwards(string, object, SendMessageOptions)"/>); nothing
        /// happens for a component without a game object.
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
        /// Calls the named method on every script of the game object (see
        /// <see cref="GameObject.SendMessage(string, object, SendMessageOptions)"/>); nothing
        /// happens for a component without a game object.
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
        /// Calls the named method on every script of the game object and of all its descendants
        /// (see <see cref="GameObject.BroadcastMessage(string, object, SendMessageOptions)"/>);
        /// nothing happens for a component without a game object.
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
    }
}
