using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // Whether SendMessage and its relatives require a receiver; the engine does not report a
    // message that found none either way.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }

    // The component hierarchy that script components derive from.
    public class Component : Object
    {
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern GameObject gameObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public string tag
        {
            get { return gameObject.tag; }
            set { gameObject.tag = value; }
        }

        public Component GetComponent(Type type)
        {
            return gameObject.GetComponent(type);
        }

        public T GetComponent<T>()
        {
            return (T)(object)gameObject.GetComponent(typeof(T));
        }

        // Writes its answer into the pointer-sized slot just below the given address.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(string type);

        public Component GetComponentInChildren(Type type)
        {
            return gameObject.GetComponentInChildren(type);
        }

        public T GetComponentInChildren<T>()
        {
            return (T)(object)GetComponentInChildren(typeof(T));
        }

        public Component GetComponentInParent(Type type)
        {
            return gameObject.GetComponentInParent(type);
        }

        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(typeof(T));
        }

        public Component[] GetComponents(Type type)
        {
            return gameObject.GetComponents(type);
        }

        public T[] GetComponents<T>()
        {
            return gameObject.GetComponents<T>();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetComponentsForListInternal(Type searchType, object resultList);

        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, results);
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsForListInternal(typeof(T), results);
        }

        public Component[] GetComponentsInChildren(Type type, bool includeInactive = false)
        {
            return gameObject.GetComponentsInChildren(type, includeInactive);
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive = false)
        {
            return gameObject.GetComponentsInChildren<T>(includeInactive);
        }

        public Component[] GetComponentsInParent(Type type, bool includeInactive = false)
        {
            return gameObject.GetComponentsInParent(type, includeInactive);
        }

        public T[] GetComponentsInParent<T>(bool includeInactive = false)
        {
            return gameObject.GetComponentsInParent<T>(includeInactive);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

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
    }

    public class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isActiveAndEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    public class MonoBehaviour : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);

        public void CancelInvoke()
        {
            Internal_CancelInvokeAll();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelInvoke(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_CancelInvokeAll();

        public bool IsInvoking()
        {
            return Internal_IsInvokingAll();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsInvoking(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_IsInvokingAll();

        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return StartCoroutine_Auto(routine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);

        public Coroutine StartCoroutine(string methodName)
        {
            return StartCoroutine(methodName, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);

        public void StopCoroutine(IEnumerator routine)
        {
            StopCoroutineViaEnumerator_Auto(routine);
        }

        public void StopCoroutine(Coroutine routine)
        {
            StopCoroutine_Auto(routine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void StopCoroutineViaEnumerator_Auto(IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void StopCoroutine_Auto(Coroutine routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllCoroutines();

        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // A script instance without a game object.
    public class ScriptableObject : Object
    {
        // An instance the engine makes already carries its instance ID here; one made with "new"
        // gets its native counterpart now.
        public ScriptableObject()
        {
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

        [Obsolete("Use EditorUtility.SetDirty instead")]
        public void SetDirty()
        {
            INTERNAL_CALL_SetDirty(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetDirty(ScriptableObject self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject CreateInstance(string className);

        public static ScriptableObject CreateInstance(Type type)
        {
            return CreateInstanceFromType(type);
        }

        public static T CreateInstance<T>() where T : ScriptableObject
        {
            return (T)CreateInstance(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern ScriptableObject CreateInstanceFromType(Type type);
    }
}
