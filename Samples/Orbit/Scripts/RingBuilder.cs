using KavriEngine;

namespace Orbit
{
    // Builds a flat ring mesh at run time (two vertices a segment, two triangles between
    // neighbours) and draws it with a lit material of the given colour; the ring turns slowly.
    public class RingBuilder : Lifecycle
    {
        public int segments = 48;
        public float innerRadius = 13.0f;
        public float outerRadius = 15.0f;
        public Color colour = new Color(0.8f, 0.7f, 0.5f, 1);

        protected override void Start()
        {
            base.Start();
            Vector3[] vertices = new Vector3[segments * 2];
            Vector3[] normals = new Vector3[segments * 2];
            int[] triangles = new int[segments * 12];
            for (int i = 0; i < segments; ++i)
            {
                float angle = i * 2.0f * Mathf.PI / segments;
                Vector3 direction = new Vector3(Mathf.Cos(angle), 0, Mathf.Sin(angle));
                vertices[i * 2] = direction * innerRadius;
                vertices[i * 2 + 1] = direction * outerRadius;
                normals[i * 2] = Vector3.up;
                normals[i * 2 + 1] = Vector3.up;
                int next = (i + 1) % segments;
                int[] quad = { i * 2, next * 2, i * 2 + 1, i * 2 + 1, next * 2, next * 2 + 1 };
                for (int k = 0; k < 6; ++k)
                {
                    triangles[i * 12 + k] = quad[k];
                    triangles[i * 12 + 6 + k] = quad[5 - k];
                }
            }
            Mesh mesh = new Mesh();
            mesh.name = "Ring";
            mesh.vertices = vertices;
            mesh.normals = normals;
            mesh.triangles = triangles;
            gameObject.AddComponent<MeshFilter>().sharedMesh = mesh;
            Material material = new Material(Shader.Find("Kavri/Diffuse"));
            material.color = colour;
            gameObject.AddComponent<MeshRenderer>().sharedMaterial = material;
            Log("built mesh '" + mesh.name + "' of " + mesh.vertexCount + " vertices and " + triangles.Length / 3 +
                " triangles");
        }

        void Update()
        {
            updateCount++;
            transform.Rotate(0, 5.0f * Time.deltaTime, 0);
        }
    }
}
