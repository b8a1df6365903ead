using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    public enum PrimitiveType
    {
        Sphere = 0,
        Capsule = 1,
        Cylinder = 2,
        Cube = 3,
        Plane = 4,
        Quad = 5
    }

    // A game object: its components, activation, layer and tag, and messages by method name.
    public sealed class GameObject : Object
    {
        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type component in components)
                AddComponent(component);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateGameObject(GameObject self, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>()
        {
            return (T)(object)GetComponent(typeof(T));
        }

        // Writes its answer into the pointer-sized slot just below the given address.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);

        public Component GetComponent(string type)
        {
            return GetComponentByName(type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component GetComponentByName(string type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Array GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                                   bool includeInactive, bool reverse, object resultList);

        public Component GetComponentInChildren(Type type)
        {
            Component[] found = (Component[])GetComponentsInternal(type, false, true, false, false, null);
            return found.Length > 0 ? found[0] : null;
        }

        public T GetComponentInChildren<T>()
        {
            return (T)(object)GetComponentInChildren(typeof(T));
        }

        public Component GetComponentInParent(Type type)
        {
            Component[] found = (Component[])GetComponentsInternal(type, false, true, false, true, null);
            return found.Length > 0 ? found[0] : null;
        }

        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(typeof(T));
        }

        public Component[] GetComponents(Type type)
        {
            return (Component[])GetComponentsInternal(type, false, false, true, false, null);
        }

        public T[] GetComponents<T>()
        {
            return (T[])GetComponentsInternal(typeof(T), true, false, true, false, null);
        }

        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsInternal(type, false, false, true, false, results);
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsInternal(typeof(T), false, false, true, false, results);
        }

        public Component[] GetComponentsInChildren(Type type, bool includeInactive = false)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, false, null);
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive = false)
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, false, null);
        }

        public Component[] GetComponentsInParent(Type type, bool includeInactive = false)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, true, null);
        }

        public T[] GetComponentsInParent<T>(bool includeInactive = false)
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, true, null);
        }

        public Component AddComponent(string className)
        {
            return AddComponentInternal(className);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Component AddComponentInternal(string className);

        public Component AddComponent(Type componentType)
        {
            return Internal_AddComponentWithType(componentType);
        }

        public T AddComponent<T>() where T : Component
        {
            return (T)AddComponent(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component Internal_AddComponentWithType(Type componentType);

        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [Obsolete("GameObject.active is obsolete. Use GameObject.SetActive(), GameObject.activeSelf or GameObject.activeInHierarchy.")]
        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool value);

        public extern bool activeSelf
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool activeInHierarchy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [Obsolete("gameObject.SetActiveRecursively() is obsolete. Use GameObject.SetActive(), which is now inherited by children.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActiveRecursively(bool state);

        public extern bool isStatic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        internal extern bool isStaticBatchable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);

        public static GameObject FindWithTag(string tag)
        {
            return FindGameObjectWithTag(tag);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);

        // The first active game object at the path ("Parent/Child"; a leading "/" asks for a root),
        // or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value = null,
                                              SendMessageOptions options = SendMessageOptions.RequireReceiver);

        public void SendMessageUpwards(string methodName, SendMessageOptions options)
        {
            SendMessageUpwards(methodName, null, options);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value = null,
                                       SendMessageOptions options = SendMessageOptions.RequireReceiver);

        public void SendMessage(string methodName, SendMessageOptions options)
        {
            SendMessage(methodName, null, options);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter = null,
                                            SendMessageOptions options = SendMessageOptions.RequireReceiver);

        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, options);
        }

        public GameObject gameObject
        {
            get { return this; }
        }
    }
}
