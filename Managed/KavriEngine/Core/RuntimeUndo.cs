using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Undo recording for the authoring tool. The player keeps no undo history: every call does
    /// nothing, so shared code may call it freely.
    /// </summary>
    public static class RuntimeUndo
    {
        /// <summary>Records a reparenting for undo; does nothing in the player (it does not reparent either).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTransformParent(Transform transform, Transform newParent, string name);

        /// <summary>Records the object's state for undo; does nothing in the player.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObject(Object objectToUndo, string name);

        /// <summary>Records the objects' states for undo; does nothing in the player.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObjects(Object[] objectsToUndo, string name);
    }
}
