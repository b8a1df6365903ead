using System.Collections;
using KavriEngine;

namespace HostileTests
{
    // Calls a hostile script makes, each once in the real player: detail rectangles past the grid,
    // particle times and values that are no numbers, thousands of static 2D shapes added and
    // removed, a long edge path reset, iteration counts at the int range while bodies collide,
    // NaN navigation and terrain layer values, negative GUI paddings, and a download that stalls
    // after its first bytes read as an asset bundle. Logs each step, then quits.
    public class HostileCalls : MonoBehaviour
    {
        static void Log(string text)
        {
            Debug.Log("[Hostile] " + text);
        }

        IEnumerator Start()
        {
            DetailRectangles();
            ParticleTimes();
            yield return StartCoroutine(StaticShapes());
            yield return StartCoroutine(IterationCounts());
            NavigationAndTerrainValues();
            Log("CalcSize " + NegativePadding());
            yield return StartCoroutine(StalledDownload());
            Log("done");
            Application.Quit();
        }

        static void DetailRectangles()
        {
            TerrainData data = new TerrainData();
            data.detailPrototypes = new DetailPrototype[] { new DetailPrototype() };
            data.SetDetailResolution(64, 16);
            data.SetDetailLayer(0, 0, 0, new int[64, 64]);
            int refused = 0;
            int[][] rectangles =
            {
                new int[] { 64, 0 }, new int[] { 0, 64 }, new int[] { 100000, 100000 }, new int[] { 63, 63 }
            };
            foreach (int[] r in rectangles)
            {
                try
                {
                    data.GetDetailLayer(r[0], r[1], 2, 2, 0);
                }
                catch (System.ArgumentException)
                {
                    ++refused;
                }
                try
                {
                    data.SetDetailLayer(r[0], r[1], 0, new int[2, 2]);
                }
                catch (System.ArgumentException)
                {
                    ++refused;
                }
            }
            Log("detail rectangles refused " + refused);
            Object.Destroy(data);
        }

        static void ParticleTimes()
        {
            ParticleSystem ps = new GameObject("Sparks").AddComponent<ParticleSystem>();
            ps.startLifetime = float.NaN;
            ps.startSpeed = float.NaN;
            ps.playbackSpeed = float.NaN;
            ps.emissionRate = float.NaN;
            ps.Simulate(float.NaN, false);
            ps.Simulate(1);
            ps.Simulate(5e5f, false);
            ps.Simulate(3e38f, false);
            Log("particles simulated " + (ps.particleCount > 0));
            Object.Destroy(ps.gameObject);
        }

        static IEnumerator StaticShapes()
        {
            GameObject[] boxes = new GameObject[4000];
            for (int i = 0; i < boxes.Length; ++i)
            {
                boxes[i] = new GameObject("Static");
                boxes[i].transform.position = new Vector3(i % 100, 100 + i / 100, 0);
                boxes[i].AddComponent<BoxCollider2D>();
            }
            EdgeCollider2D edge = new GameObject("Path").AddComponent<EdgeCollider2D>();
            Vector2[] points = new Vector2[10000];
            for (int i = 0; i < points.Length; ++i)
                points[i] = new Vector2(i, (i % 2) * 0.5f + 200);
            edge.points = points;
            edge.points = points;
            yield return null;
            foreach (GameObject box in boxes)
                Object.Destroy(box);
            Object.Destroy(edge.gameObject);
            yield return null;
            Log("static shapes added and removed " + boxes.Length + " and " + (points.Length - 1));
        }

        static IEnumerator IterationCounts()
        {
            Physics2D.velocityIterations = int.MaxValue;
            Physics2D.positionIterations = int.MaxValue;
            GameObject ground = new GameObject("Ground");
            ground.AddComponent<BoxCollider2D>().size = new Vector2(20, 1);
            GameObject crate = new GameObject("Crate");
            crate.transform.position = new Vector3(0, 1.2f, 0);
            crate.AddComponent<Rigidbody2D>();
            crate.AddComponent<BoxCollider2D>();
            for (int frame = 0; frame < 10; ++frame)
                yield return new WaitForFixedUpdate();
            Log("iterations " + Physics2D.velocityIterations + " " + Physics2D.positionIterations);
            Object.Destroy(ground);
            Object.Destroy(crate);
        }

        static void NavigationAndTerrainValues()
        {
            GameObject walker = new GameObject("Walker");
            NavMeshAgent agent = walker.AddComponent<NavMeshAgent>();
            agent.baseOffset = 1e30f;
            agent.speed = float.NaN;
            agent.radius = -1;
            Log("agent " + agent.baseOffset + " " + agent.speed + " " + agent.isOnNavMesh);
            Object.Destroy(walker);

            TerrainData data = new TerrainData();
            SplatPrototype layer = new SplatPrototype();
            layer.texture = new Texture2D(4, 4);
            layer.metallic = float.NaN;
            layer.tileOffset = new Vector2(float.NaN, 3e38f);
            data.splatPrototypes = new SplatPrototype[] { layer };
            Log("terrain layer metallic " + data.splatPrototypes[0].metallic);
            Object.Destroy(data);
        }

        static string NegativePadding()
        {
            GUIStyle style = new GUIStyle();
            style.padding = new RectOffset(-1000, -1000, int.MinValue, int.MinValue);
            Vector2 size = style.CalcSize(new GUIContent("text"));
            return size.x + " " + size.y;
        }

        // The download's first bytes read as a bundle and then nothing comes: reading its bundle
        // before the transfer ends answers at once, every frame.
        static IEnumerator StalledDownload()
        {
            string url = System.Environment.GetEnvironmentVariable("KAVRI_TEST_STALL_URL");
            if (string.IsNullOrEmpty(url))
                yield break;
            WWW download = new WWW(url);
            float start = Time.realtimeSinceStartup;
            while (download.progress == 0 && Time.realtimeSinceStartup - start < 20)
                yield return null;
            for (int frame = 0; frame < 30; ++frame)
            {
                AssetBundle early = download.assetBundle;
                if (early != null)
                    Log("stalled download gave a bundle");
                yield return null;
            }
            Log("stalled download done " + download.isDone);
            download.Dispose();
        }
    }
}
