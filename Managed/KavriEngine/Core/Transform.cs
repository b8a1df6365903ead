using System.Collections;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The position, rotation and scale of a game object, and its place in the hierarchy of game
    /// objects: a child moves, turns and scales with its parent. Every game object has one.
    /// <c>foreach</c> over a transform visits its children in order.
    /// </summary>
    public class Transform : Component, IEnumerable
    {
        /// <summary>Transforms are made by the engine with their game objects, never by scripts.</summary>
        protected Transform()
        {
        }

        /// <summary>The position in world space.</summary>
        public Vector3 position
        {
            get { Vector3 value; INTERNAL_get_position(out value); return value; }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector3 value);

        /// <summary>The position relative to the parent (in the parent's space; the world's for a root).</summary>
        public Vector3 localPosition
        {
            get { Vector3 value; INTERNAL_get_localPosition(out value); return value; }
            set { INTERNAL_set_localPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localPosition(ref Vector3 value);

        /// <summary>
        /// The rotation relative to the parent as Euler angles in degrees (each read back in
        /// [0, 360)); applied about z, then x, then y.
        /// </summary>
        public Vector3 localEulerAngles
        {
            get { Vector3 value; INTERNAL_get_localEulerAngles(out value); return value; }
            set { INTERNAL_set_localEulerAngles(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localEulerAngles(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localEulerAngles(ref Vector3 value);

        /// <summary>The rotation in world space as Euler angles in degrees (z, then x, then y).</summary>
        public Vector3 eulerAngles
        {
            get { return rotation.eulerAngles; }
            set { rotation = Quaternion.Euler(value); }
        }

        /// <summary>
        /// The transform's red (x) axis in world space. Setting it turns the transform the
        /// shortest way so that its x axis points along the given direction.
        /// </summary>
        public Vector3 right
        {
            get { return TransformDirection(Vector3.right); }
            set { rotation = Quaternion.FromToRotation(Vector3.right, value); }
        }

        /// <summary>
        /// The transform's green (y) axis in world space. Setting it turns the transform the
        /// shortest way so that its y axis points along the given direction.
        /// </summary>
        public Vector3 up
        {
            get { return TransformDirection(Vector3.up); }
            set { rotation = Quaternion.FromToRotation(Vector3.up, value); }
        }

        /// <summary>
        /// The transform's blue (z) axis in world space. Setting it turns the transform to look
        /// along the given direction, keeping the world's up as its up where it can.
        /// </summary>
        public Vector3 forward
        {
            get { return TransformDirection(Vector3.forward); }
            set { rotation = Quaternion.LookRotation(value); }
        }

        /// <summary>
        /// The rotation in world space; a value set is normalized first (the identity when nearly
        /// zero).
        /// </summary>
        public Quaternion rotation
        {
            get { Quaternion value; INTERNAL_get_rotation(out value); return value; }
            set { INTERNAL_set_rotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rotation(ref Quaternion value);

        /// <summary>
        /// The rotation relative to the parent; a value set is normalized first (the identity when
        /// nearly zero).
        /// </summary>
        public Quaternion localRotation
        {
            get { Quaternion value; INTERNAL_get_localRotation(out value); return value; }
            set { INTERNAL_set_localRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localRotation(ref Quaternion value);

        /// <summary>The scale relative to the parent, per axis of the transform.</summary>
        public Vector3 localScale
        {
            get { Vector3 value; INTERNAL_get_localScale(out value); return value; }
            set { INTERNAL_set_localScale(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localScale(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localScale(ref Vector3 value);

        /// <summary>
        /// The approximate scale in world space. A scaled parent with a turned child makes a skew
        /// that a scale per axis cannot hold; the skew is left out.
        /// </summary>
        public Vector3 lossyScale
        {
            get { Vector3 value; INTERNAL_get_lossyScale(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lossyScale(out Vector3 value);

        /// <summary>The matrix that takes world-space points into this transform's space.</summary>
        public Matrix4x4 worldToLocalMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_worldToLocalMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);

        /// <summary>The matrix that takes points of this transform's space into world space.</summary>
        public Matrix4x4 localToWorldMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_localToWorldMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        /// <summary>
        /// The parent transform, or null for a root. Setting it keeps the world position,
        /// rotation and scale (see <see cref="SetParent(Transform, bool)"/>).
        /// </summary>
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

        /// <summary>
        /// Moves the transform under <paramref name="parent"/> (null: to the root), keeping its
        /// world pose.
        /// </summary>
        public void SetParent(Transform parent)
        {
            SetParent(parent, true);
        }

        /// <summary>
        /// Moves the transform under <paramref name="parent"/> (null: to the root). With
        /// <paramref name="worldPositionStays"/> the local pose is changed so that the world pose
        /// stays; without, the local pose stays and the world pose follows the new parent.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParent(Transform parent, bool worldPositionStays);

        /// <summary>The topmost transform of the hierarchy; the transform itself when it has no parent.</summary>
        public extern Transform root
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// <summary>The number of direct children.</summary>
        public extern int childCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// <summary>The number of direct children (the same as <see cref="childCount"/>).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetChildCount();

        /// <summary>
        /// The direct child at <paramref name="index"/>, counted from 0 in sibling order. Throws
        /// <see cref="KavriException"/> ("Transform child out of bounds") outside
        /// [0, <see cref="childCount"/>).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetChild(int index);

        /// <summary>Moves every child to the root, each keeping its world pose.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DetachChildren();

        /// <summary>Moves the transform to the front of its parent's children.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsFirstSibling();

        /// <summary>Moves the transform to the end of its parent's children.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsLastSibling();

        /// <summary>
        /// Moves the transform to position <paramref name="index"/> among its parent's children;
        /// an index past the end, or a negative one, moves it last.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetSiblingIndex(int index);

        /// <summary>The transform's position among its parent's children, from 0.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetSiblingIndex();

        /// <summary>
        /// The descendant at the path: a child's name, or names joined by "/" going down
        /// ("Arm/Hand"); ".." steps up to the parent. Inactive game objects count too. Null when
        /// nothing matches.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform Find(string name);

        /// <summary>The same as <see cref="Find"/>.</summary>
        public Transform FindChild(string name)
        {
            return Find(name);
        }

        /// <summary>
        /// Whether this transform is <paramref name="parent"/> or lies anywhere below it. Throws
        /// <see cref="System.NullReferenceException"/> for a null or destroyed parent.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsChildOf(Transform parent);

        /// <summary>
        /// Set by the engine whenever the transform's pose or parent changes; scripts clear it to
        /// notice the next change.
        /// </summary>
        public extern bool hasChanged
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// <summary>
        /// A direction of this transform's space turned into world space; scale does not change
        /// it, so its length stays.
        /// </summary>
        public Vector3 TransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_TransformDirection(this, ref direction);
        }

        /// <summary>As <see cref="TransformDirection(Vector3)"/>, for the direction (x, y, z).</summary>
        public Vector3 TransformDirection(float x, float y, float z)
        {
            return TransformDirection(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);

        /// <summary>
        /// A world-space direction turned into this transform's space (rotation only; its length
        /// stays).
        /// </summary>
        public Vector3 InverseTransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_InverseTransformDirection(this, ref direction);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);

        /// <summary>
        /// A vector of this transform's space taken into world space with rotation and scale (not
        /// position).
        /// </summary>
        public Vector3 TransformVector(Vector3 vector)
        {
            return INTERNAL_CALL_TransformVector(this, ref vector);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_TransformVector(Transform self, ref Vector3 vector);

        /// <summary>
        /// A world-space vector taken into this transform's space with rotation and scale (not
        /// position).
        /// </summary>
        public Vector3 InverseTransformVector(Vector3 vector)
        {
            return INTERNAL_CALL_InverseTransformVector(this, ref vector);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_InverseTransformVector(Transform self, ref Vector3 vector);

        /// <summary>A point of this transform's space taken into world space (position, rotation and scale).</summary>
        public Vector3 TransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_TransformPoint(this, ref position);
        }

        /// <summary>As <see cref="TransformPoint(Vector3)"/>, for the point (x, y, z).</summary>
        public Vector3 TransformPoint(float x, float y, float z)
        {
            return TransformPoint(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position);

        /// <summary>A world-space point taken into this transform's space (position, rotation and scale).</summary>
        public Vector3 InverseTransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_InverseTransformPoint(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position);

        /// <summary>
        /// Moves the transform by <paramref name="translation"/> along its own axes (its rotation
        /// only: scale does not stretch the distance).
        /// </summary>
        public void Translate(Vector3 translation)
        {
            Translate(translation, Space.Self);
        }

        /// <summary>Moves the transform by <paramref name="translation"/> along the world's axes or its own.</summary>
        public void Translate(Vector3 translation, Space relativeTo)
        {
            if (relativeTo == Space.World)
                position += translation;
            else
                position += TransformDirection(translation);
        }

        /// <summary>Moves the transform by (x, y, z) along its own axes.</summary>
        public void Translate(float x, float y, float z)
        {
            Translate(new Vector3(x, y, z), Space.Self);
        }

        /// <summary>Moves the transform by (x, y, z) along the world's axes or its own.</summary>
        public void Translate(float x, float y, float z, Space relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        /// <summary>
        /// Moves the transform by <paramref name="translation"/> along the axes of
        /// <paramref name="relativeTo"/>; along the world's axes when it is null.
        /// </summary>
        public void Translate(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo != null)
                position += relativeTo.TransformDirection(translation);
            else
                position += translation;
        }

        /// <summary>
        /// Moves the transform by (x, y, z) along the axes of <paramref name="relativeTo"/> (the
        /// world's when null).
        /// </summary>
        public void Translate(float x, float y, float z, Transform relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        /// <summary>
        /// Turns the transform by Euler angles in degrees (about z, then x, then y) about its own
        /// axes.
        /// </summary>
        public void Rotate(Vector3 eulerAngles)
        {
            Rotate(eulerAngles, Space.Self);
        }

        /// <summary>
        /// Turns the transform by Euler angles in degrees (z, then x, then y) about its own axes or
        /// the world's.
        /// </summary>
        public void Rotate(Vector3 eulerAngles, Space relativeTo)
        {
            Quaternion turn = Quaternion.Euler(eulerAngles);
            if (relativeTo == Space.Self)
                localRotation = localRotation * turn;
            else
                rotation = turn * rotation;
        }

        /// <summary>Turns the transform by the angles in degrees (z, then x, then y) about its own axes.</summary>
        public void Rotate(float xAngle, float yAngle, float zAngle)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), Space.Self);
        }

        /// <summary>
        /// Turns the transform by the angles in degrees (z, then x, then y) about its own axes or
        /// the world's.
        /// </summary>
        public void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo);
        }

        /// <summary>
        /// Turns the transform by <paramref name="angle"/> degrees about <paramref name="axis"/>,
        /// an axis of its own space.
        /// </summary>
        public void Rotate(Vector3 axis, float angle)
        {
            Rotate(axis, angle, Space.Self);
        }

        /// <summary>
        /// Turns the transform by <paramref name="angle"/> degrees about <paramref name="axis"/>,
        /// given in its own space or the world's; the axis need not be of unit length.
        /// </summary>
        public void Rotate(Vector3 axis, float angle, Space relativeTo)
        {
            if (relativeTo == Space.Self)
                RotateAroundInternal(TransformDirection(axis), angle * Mathf.Deg2Rad);
            else
                RotateAroundInternal(axis, angle * Mathf.Deg2Rad);
        }

        /// <summary>
        /// Orbits the world-space <paramref name="point"/> by <paramref name="angle"/> degrees about
        /// the world-space <paramref name="axis"/>: the position swings round the point and the
        /// rotation turns with it.
        /// </summary>
        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            Quaternion turn = Quaternion.AngleAxis(angle, axis);
            position = point + turn * (position - point);
            RotateAroundInternal(axis, angle * Mathf.Deg2Rad);
        }

        /// <summary>
        /// The older form: turns the transform in place by <paramref name="angle"/> in radians
        /// about the world-space <paramref name="axis"/>.
        /// </summary>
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

        /// <summary>
        /// Turns the transform in place by <paramref name="angle"/> in radians about
        /// <paramref name="axis"/> of its own space.
        /// </summary>
        public void RotateAroundLocal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);

        /// <summary>
        /// Turns the transform so that its forward axis points at <paramref name="target"/>, its up
        /// as near the world's up as it can; nothing for null.
        /// </summary>
        public void LookAt(Transform target)
        {
            if (target != null)
                LookAt(target, new Vector3(0.0f, 1.0f, 0.0f));
        }

        /// <summary>
        /// Turns the transform so that its forward axis points at <paramref name="target"/>, its up
        /// as near <paramref name="worldUp"/> as it can; nothing for null.
        /// </summary>
        public void LookAt(Transform target, Vector3 worldUp)
        {
            if (target != null)
                LookAt(target.position, worldUp);
        }

        /// <summary>
        /// Turns the transform so that its forward axis points at the world-space point, its up as
        /// near the world's up as it can.
        /// </summary>
        public void LookAt(Vector3 worldPosition)
        {
            LookAt(worldPosition, new Vector3(0.0f, 1.0f, 0.0f));
        }

        /// <summary>
        /// Turns the transform so that its forward axis points at the world-space point, its up
        /// as near <paramref name="worldUp"/> as it can. Nothing changes when the point is the
        /// transform's own position.
        /// </summary>
        public void LookAt(Vector3 worldPosition, Vector3 worldUp)
        {
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);

        /// <summary>The transform's direct children, in sibling order, for <c>foreach</c>.</summary>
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
