using System.Collections;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // Position, rotation and scale of a game object, and its place in the hierarchy. Enumerating
    // a transform gives its children.
    public class Transform : Component, IEnumerable
    {
        protected Transform()
        {
        }

        public Vector3 position
        {
            get { Vector3 value; INTERNAL_get_position(out value); return value; }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector3 value);

        public Vector3 localPosition
        {
            get { Vector3 value; INTERNAL_get_localPosition(out value); return value; }
            set { INTERNAL_set_localPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localPosition(ref Vector3 value);

        public Vector3 localEulerAngles
        {
            get { Vector3 value; INTERNAL_get_localEulerAngles(out value); return value; }
            set { INTERNAL_set_localEulerAngles(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localEulerAngles(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localEulerAngles(ref Vector3 value);

        public Vector3 right
        {
            get { return TransformDirection(new Vector3(1.0f, 0.0f, 0.0f)); }
        }

        public Vector3 up
        {
            get { return TransformDirection(new Vector3(0.0f, 1.0f, 0.0f)); }
        }

        public Vector3 forward
        {
            get { return TransformDirection(new Vector3(0.0f, 0.0f, 1.0f)); }
        }

        public Quaternion rotation
        {
            get { Quaternion value; INTERNAL_get_rotation(out value); return value; }
            set { INTERNAL_set_rotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rotation(ref Quaternion value);

        public Quaternion localRotation
        {
            get { Quaternion value; INTERNAL_get_localRotation(out value); return value; }
            set { INTERNAL_set_localRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localRotation(ref Quaternion value);

        public Vector3 localScale
        {
            get { Vector3 value; INTERNAL_get_localScale(out value); return value; }
            set { INTERNAL_set_localScale(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localScale(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localScale(ref Vector3 value);

        public Vector3 lossyScale
        {
            get { Vector3 value; INTERNAL_get_lossyScale(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lossyScale(out Vector3 value);

        public Matrix4x4 worldToLocalMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_worldToLocalMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);

        public Matrix4x4 localToWorldMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_localToWorldMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        public Transform parent
        {
            get { return parentInternal; }
            set { parentInternal = value; }
        }

        internal extern Transform parentInternal
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public void SetParent(Transform parent)
        {
            SetParent(parent, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParent(Transform parent, bool worldPositionStays);

        public extern Transform root
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int childCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetChildCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetChild(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DetachChildren();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsFirstSibling();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsLastSibling();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetSiblingIndex(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetSiblingIndex();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform Find(string name);

        public Transform FindChild(string name)
        {
            return Find(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsChildOf(Transform parent);

        public extern bool hasChanged
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Vector3 TransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_TransformDirection(this, ref direction);
        }

        public Vector3 TransformDirection(float x, float y, float z)
        {
            return TransformDirection(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);

        public Vector3 InverseTransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_InverseTransformDirection(this, ref direction);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);

        public Vector3 TransformVector(Vector3 vector)
        {
            return INTERNAL_CALL_TransformVector(this, ref vector);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_TransformVector(Transform self, ref Vector3 vector);

        public Vector3 InverseTransformVector(Vector3 vector)
        {
            return INTERNAL_CALL_InverseTransformVector(this, ref vector);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_InverseTransformVector(Transform self, ref Vector3 vector);

        public Vector3 TransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_TransformPoint(this, ref position);
        }

        public Vector3 TransformPoint(float x, float y, float z)
        {
            return TransformPoint(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position);

        public Vector3 InverseTransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_InverseTransformPoint(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position);

        public void RotateAround(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAround(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);

        internal void RotateAroundInternal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundInternal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RotateAroundInternal(Transform self, ref Vector3 axis, float angle);

        public void RotateAroundLocal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);

        public void LookAt(Transform target)
        {
            if (target != null)
                LookAt(target, new Vector3(0.0f, 1.0f, 0.0f));
        }

        public void LookAt(Transform target, Vector3 worldUp)
        {
            if (target != null)
                LookAt(target.position, worldUp);
        }

        public void LookAt(Vector3 worldPosition)
        {
            LookAt(worldPosition, new Vector3(0.0f, 1.0f, 0.0f));
        }

        public void LookAt(Vector3 worldPosition, Vector3 worldUp)
        {
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);

        public IEnumerator GetEnumerator()
        {
            return new Enumerator(this);
        }

        sealed class Enumerator : IEnumerator
        {
            readonly Transform outer;
            int currentIndex = -1;

            internal Enumerator(Transform outer)
            {
                this.outer = outer;
            }

            public object Current
            {
                get { return outer.GetChild(currentIndex); }
            }

            public bool MoveNext()
            {
                return ++currentIndex < outer.childCount;
            }

            public void Reset()
            {
                currentIndex = -1;
            }
        }
    }
}
