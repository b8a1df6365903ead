using KavriEngine;

namespace Orbit
{
    // Draws a circle through the given number of points with a line renderer made at run time.
    public class OrbitLine : Lifecycle
    {
        public float radius = 10.0f;
        public int points = 64;
        public float width = 0.15f;
        public Color colour = new Color(0.4f, 0.8f, 1.0f, 1);

        protected override void Start()
        {
            base.Start();
            LineRenderer line = gameObject.AddComponent<LineRenderer>();
            Shader glow = Shader.Find("Orbit/Glow");
            Material material = new Material(glow != null ? glow : Shader.Find("Kavri/Unlit Color"));
            material.color = colour;
            line.sharedMaterial = material;
            line.SetWidth(width, width);
            line.SetColors(colour, colour);
            line.SetVertexCount(points + 1);
            for (int i = 0; i <= points; ++i)
            {
                float angle = i * 2.0f * Mathf.PI / points;
                line.SetPosition(i, new Vector3(Mathf.Cos(angle) * radius, 0, Mathf.Sin(angle) * radius));
            }
            Log("draws a line through " + (points + 1) + " points at radius " + radius);
        }
    }
}
