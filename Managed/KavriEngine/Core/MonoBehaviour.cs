using System.Collections;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The base class of game scripts. The engine calls a script's Awake, OnEnable, Start,
    /// FixedUpdate, Update, LateUpdate, OnDisable and OnDestroy when it defines them, and the
    /// script can call its own methods later by name and run coroutines.
    /// </summary>
    public class MonoBehaviour : Behaviour
    {
        /// <summary>
        /// Made by the engine when a script component is added or loaded; a script that creates
        /// one with <c>new</c> gets an object that is not attached to any game object (use
        /// <see cref="GameObject.AddComponent(System.Type)"/> instead).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();

        /// <summary>
        /// Calls the script's method named <paramref name="methodName"/> once,
        /// <paramref name="time"/> seconds of game time from now.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        /// <summary>
        /// Calls the named method <paramref name="time"/> seconds of game time from now, then every
        /// <paramref name="repeatRate"/> seconds until cancelled. A rate of 0 calls it once; a rate
        /// between 0 and 0.00001 (or negative) throws <see cref="KavriException"/>.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);

        /// <summary>
        /// Cancels every pending <see cref="Invoke"/> and <see cref="InvokeRepeating"/> call of
        /// this script.
        /// </summary>
        public void CancelInvoke()
        {
            Internal_CancelInvokeAll();
        }

        /// <summary>Cancels this script's pending calls of the named method.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelInvoke(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_CancelInvokeAll();

        /// <summary>
        /// Whether any <see cref="Invoke"/> or <see cref="InvokeRepeating"/> call of this script is
        /// pending.
        /// </summary>
        public bool IsInvoking()
        {
            return Internal_IsInvokingAll();
        }

        /// <summary>Whether a call of the named method is pending.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsInvoking(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_IsInvokingAll();

        /// <summary>
        /// Runs <paramref name="routine"/> as a coroutine: it runs now up to its first
        /// <c>yield</c>, then resumes when what it yielded allows (null: next frame; a
        /// <see cref="WaitForSeconds"/>, <see cref="WaitForFixedUpdate"/>,
        /// <see cref="WaitForEndOfFrame"/>, another <see cref="Coroutine"/> or an
        /// <see cref="AsyncOperation"/>). Deactivating the game object or destroying the script
        /// stops it; on an inactive game object nothing starts (null, with an error in the log).
        /// </summary>
        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return StartCoroutine_Auto(routine);
        }

        /// <summary>
        /// The same as <see cref="StartCoroutine(IEnumerator)"/>. Throws
        /// <see cref="System.NullReferenceException"/> for a null routine.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

        /// <summary>
        /// Starts the script's method named <paramref name="methodName"/>, passing
        /// <paramref name="value"/>, as a coroutine that <see cref="StopCoroutine(string)"/> can
        /// stop by name; null when no coroutine was started.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);

        /// <summary>Starts the named method, without an argument, as a coroutine that can be stopped by name.</summary>
        public Coroutine StartCoroutine(string methodName)
        {
            return StartCoroutine(methodName, null);
        }

        /// <summary>Stops every coroutine of this script started by the name <paramref name="methodName"/>.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);

        /// <summary>Stops the coroutine of this script that runs <paramref name="routine"/>.</summary>
        public void StopCoroutine(IEnumerator routine)
        {
            StopCoroutineViaEnumerator_Auto(routine);
        }

        /// <summary>Stops the coroutine that <see cref="StartCoroutine(IEnumerator)"/> returned.</summary>
        public void StopCoroutine(Coroutine routine)
        {
            StopCoroutine_Auto(routine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void StopCoroutineViaEnumerator_Auto(IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void StopCoroutine_Auto(Coroutine routine);

        /// <summary>Stops every coroutine this script runs.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllCoroutines();

        /// <summary>
        /// Whether the immediate-mode GUI lays out this script's OnGUI (true by default); false
        /// saves the layout pass.
        /// </summary>
        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
