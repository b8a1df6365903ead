using KavriEngine;

namespace PhysicsGames
{
    // A ball dropped over the active terrain after this script has raised a plateau of its
    // heightmap (samples 12 to 20 along x and z to three quarters of the height range): after
    // three seconds of fixed steps it logs the ball's lowest point, the terrain's height sampled
    // under it and the height read back at the plateau's middle, then quits.
    public class TerrainDrop : MonoBehaviour
    {
        int steps;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void Start()
        {
            float[,] plateau = new float[9, 9];
            for (int row = 0; row < 9; ++row)
                for (int column = 0; column < 9; ++column)
                    plateau[row, column] = 0.75f;
            Terrain.activeTerrain.terrainData.SetHeights(12, 12, plateau);
        }

        void FixedUpdate()
        {
            if (++steps != 150)
                return;
            Terrain terrain = Terrain.activeTerrain;
            float sampled = terrain.SampleHeight(transform.position) + terrain.GetPosition().y;
            float readBack = terrain.terrainData.GetHeights(16, 16, 1, 1)[0, 0];
            Debug.Log("[Terrain] rest " + (transform.position.y - 0.5f).ToString("F3") + " sampled " +
                      sampled.ToString("F3") + " height " + readBack.ToString("F3"));
            Application.Quit();
        }
    }
}
