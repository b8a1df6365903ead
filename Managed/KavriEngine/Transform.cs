using System.Collections;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The frame a translation or rotation is given in: the world's axes or the transform's own.
    public enum Space
    {
        World = 0,
        Self = 1
    }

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

        // The world rotation in degrees.
        public Vector3 eulerAngles
        {
            get { return rotation.eulerAngles; }
            set { rotation = Quaternion.Euler(value); }
        }

        // The world axes of the transform. Setting one turns the transform the shortest way
        // onto the given direction (forward keeps the world up as up).
        public Vector3 right
        {
            get { return TransformDirection(Vector3.right); }
            set { rotation = Quaternion.FromToRotation(Vector3.right, value); }
        }

        public Vector3 up
        {
            get { return TransformDirection(Vector3.up); }
            set { rotation = Quaternion.FromToRotation(Vector3.up, value); }
        }

        public Vector3 forward
        {
            get { return TransformDirection(Vector3.forward); }
            set { rotation = Quaternion.LookRotation(value); }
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

        // Moves by translation along the world axes or the transform's own (its rotation only:
        // scale does not stretch the distance).
        public void Translate(Vector3 translation)
        {
            Translate(translation, Space.Self);
        }

        public void Translate(Vector3 translation, Space relativeTo)
        {
            if (relativeTo == Space.World)
                position += translation;
            else
                position += TransformDirection(translation);
        }

        public void Translate(float x, float y, float z)
        {
            Translate(new Vector3(x, y, z), Space.Self);
        }

        public void Translate(float x, float y, float z, Space relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        // Moves along the axes of relativeTo; along the world axes when it is null.
        public void Translate(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo != null)
                position += relativeTo.TransformDirection(translation);
            else
                position += translation;
        }

        public void Translate(float x, float y, float z, Transform relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        // Turns by Euler angles in degrees (z, then x, then y) about the transform's own axes
        // or the world's.
        public void Rotate(Vector3 eulerAngles)
        {
            Rotate(eulerAngles, Space.Self);
        }

        public void Rotate(Vector3 eulerAngles, Space relativeTo)
        {
            Quaternion turn = Quaternion.Euler(eulerAngles);
            if (relativeTo == Space.Self)
                localRotation = localRotation * turn;
            else
                rotation = turn * rotation;
        }

        public void Rotate(float xAngle, float yAngle, float zAngle)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), Space.Self);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo);
        }

        // Turns by angle degrees about axis, given in the transform's own frame or the world's.
        public void Rotate(Vector3 axis, float angle)
        {
            Rotate(axis, angle, Space.Self);
        }

        public void Rotate(Vector3 axis, float angle, Space relativeTo)
        {
            if (relativeTo == Space.Self)
                RotateAroundInternal(TransformDirection(axis), angle * Mathf.Deg2Rad);
            else
                RotateAroundInternal(axis, angle * Mathf.Deg2Rad);
        }

        // Orbits the world point by angle degrees about the world axis: the position swings
        // round the point and the rotation turns with it.
        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            Quaternion turn = Quaternion.AngleAxis(angle, axis);
            position = point + turn * (position - point);
            RotateAroundInternal(axis, angle * Mathf.Deg2Rad);
        }

        // The legacy form: angle in radians, the transform turns in place.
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
