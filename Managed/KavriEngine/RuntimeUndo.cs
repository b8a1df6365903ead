using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The editor's undo recording; the player records nothing.
    public sealed class RuntimeUndo
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTransformParent(Transform transform, Transform newParent, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObject(Object objectToUndo, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObjects(Object[] objectsToUndo, string name);
    }
}
