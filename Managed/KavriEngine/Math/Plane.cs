using System;
using System.Globalization;

namespace KavriEngine
{
    /// <summary>
    /// A plane: the points p with Dot(normal, p) + distance = 0. Points with a positive value lie
    /// on the side the normal points to.
    /// </summary>
    [Serializable]
    public struct Plane
    {
        // The engine's layout: the normal, then the distance.
        private Vector3 m_Normal;
        private float m_Distance;

        /// <summary>The plane with the normal (normalised here) through the point.</summary>
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(m_Normal, inPoint);
        }

        /// <summary>The plane with the normal (normalised here) and the distance from the origin.</summary>
        public Plane(Vector3 inNormal, float d)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = d;
        }

        /// <summary>The plane's normal.</summary>
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }

        /// <summary>The plane's distance from the origin along its normal (negated).</summary>
        public float distance { get { return m_Distance; } set { m_Distance = value; } }

        /// <summary>The signed distance of the point from the plane.</summary>
        public float GetDistanceToPoint(Vector3 inPt)
        {
            return Vector3.Dot(m_Normal, inPt) + m_Distance;
        }

        /// <summary>Whether the point lies on the side the normal points to.</summary>
        public bool GetSide(Vector3 inPt)
        {
            return GetDistanceToPoint(inPt) > 0.0f;
        }

        /// <summary>"(normal:(x, y, z), distance:d)", one decimal each.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "(normal:{0}, distance:{1:F1})", m_Normal, m_Distance);
        }
    }
}
