// The cube scene drawn by a plain OpenGL ES 2.0 program, the anchor of the cube-scene benchmark
// (run.sh): N cubes in a grid, one texture, one directional light with Lambert and ambient
// lighting in the fragment shader, one draw per cube with its matrices set as uniforms, in an X
// window through EGL (Mesa's llvmpipe on a virtual X server, as the player draws there).
//
//   cube-scene-raw <cubes> <frames> [<warm-up> [<width> <height>]]
//
// After the warm-up frames it reads the process's processor time and each thread's
// (/proc/self/task/*/stat), draws the frames, and prints the same lines as the player's
// "-measure-frames": "Frame CPU process: ..." and one "Frame CPU thread <id> <name>: ..." each.
//
// CUBE_RAW_STATE prices the player's drawing state on this program: a comma-separated list of
// alpha=<bits>, stencil=<bits>, samples=<count> (the window's multisampling), aniso=<level> (the
// texture's anisotropic filtering), mipmaps=1 (a mip chain, sampled trilinearly) and
// vsync=<interval> (eglSwapInterval); by default RGB8 with a 24-bit depth buffer, no stencil, no
// samples, no mip maps, no anisotropy and interval 0.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <X11/Xlib.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The element at row r, column c is m[c * 4 + r], so a translation sits in m[12] to m[14].
// Multiply, the builders below and the uniform uploads in main all rely on this layout; changing
// it in one place breaks the others.
struct Matrix
{
    float m[16]; // column-major
};

// Returns a * b for column vectors, so b acts on a point first and a second. The sum goes into a
// separate result, so passing the same matrix twice works.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            r.m[column * 4 + row] = sum;
        }
    return r;
}

// Rotation by the unit quaternion (x, y, z, w), then translation.
Matrix TranslationRotation(float tx, float ty, float tz, float x, float y, float z, float w)
{
    // Starting from zero leaves the bottom row at 0 except for m[15]. Nothing normalises the
    // quaternion, so one that is not of unit length would also scale or skew the cube. The
    // quaternion (0, 0, 0, 1) gives 1 on the diagonal, a pure translation, which is how main
    // builds the view.
    Matrix r{};
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = 1 - 2 * (x * x + y * y);
    r.m[12] = tx;
    r.m[13] = ty;
    r.m[14] = tz;
    r.m[15] = 1;
    return r;
}

// fovY is the full vertical angle in radians, and the camera looks along -z. The -1 in m[11] puts
// -z into w, so the division by w shrinks distant points. With near 0.3 and far 1000, a point at z
// = -0.3 gets clip z = -0.3 and w = 0.3, which is depth -1; the far plane lands on +1.
Matrix Perspective(float fovY, float aspect, float nearZ, float farZ)
{
    Matrix r{};
    const float f = 1.0f / std::tan(fovY * 0.5f);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farZ + nearZ) / (nearZ - farZ);
    r.m[11] = -1;
    r.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
    return r;
}

// mat3(u_model) is correct for normals only because the model matrix holds rotation and
// translation; uneven scaling would need the inverse transpose. The attribute names must match
// those main binds to locations 0, 1 and 2.
const char* const kVertexShader = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_uv;
uniform mat4 u_modelViewProjection;
uniform mat4 u_model;
varying vec3 v_normal;
varying vec2 v_uv;
void main()
{
    gl_Position = u_modelViewProjection * vec4(a_position, 1.0);
    v_normal = mat3(u_model) * a_normal;
    v_uv = a_uv;
})";

// The precision line is required, since GLSL ES fragment shaders have no default precision for
// floats. u_toLight is expected in world space with unit length, because only the normal is
// normalised here. Faces turned away from the light clamp to 0 and keep just the ambient part.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
varying vec3 v_normal;
varying vec2 v_uv;
void main()
{
    vec4 albedo = texture2D(u_texture, v_uv) * u_color;
    float lambert = max(0.0, dot(normalize(v_normal), u_toLight));
    gl_FragColor = vec4(albedo.rgb * (u_ambient + u_lightColor * lambert), albedo.a);
})";

// Ends the process when the source does not compile, so a caller never has to check the returned
// shader.
GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // glCompileShader reports nothing itself, so the status has to be queried.
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "cube-scene-raw: shader does not compile: %s\n", log);
        std::exit(1);
    }
    return shader;
}

// A unit cube: 24 vertices (position, normal, uv), 36 indices, outward faces counter-clockwise.
void MakeCube(std::vector<float>& vertices, std::vector<unsigned short>& indices)
{
    // In each row the u axis crossed with the v axis gives the normal, for example (1, 0, 0) x (0,
    // 1, 0) = (0, 0, 1). That is what makes the corners run counter-clockwise from outside; a row
    // that breaks it would lose its face to the back-face culling main enables.
    const float faces[6][3][3] = {// normal, u axis, v axis
                                  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                  {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (int face = 0; face < 6; ++face)
    {
        const float* n = faces[face][0];
        const float* u = faces[face][1];
        const float* v = faces[face][2];
        // A vertex takes 8 floats, so this is the number of vertices already written: 0 for the
        // first face, 32 / 8 = 4 for the second, 20 for the last.
        const unsigned short base = static_cast<unsigned short>(vertices.size() / 8);
        for (int corner = 0; corner < 4; ++corner)
        {
            // Corners 0 to 3 run through (su, sv) = (0,0), (1,0), (1,1), (0,1), once around the
            // face.
            const float su = (corner == 1 || corner == 2) ? 1.0f : 0.0f;
            const float sv = corner >= 2 ? 1.0f : 0.0f;
            // Starts at the face's centre, half a unit along the normal, and moves half a unit
            // along each axis. Corner 2 of the +z face becomes (0.5, 0.5, 0.5).
            for (int axis = 0; axis < 3; ++axis)
                vertices.push_back(0.5f * n[axis] + (su - 0.5f) * u[axis] + (sv - 0.5f) * v[axis]);
            vertices.insert(vertices.end(), {n[0], n[1], n[2], su, sv});
        }
        // Two triangles share the diagonal from corner 0 to corner 2; the second face gets 4, 5, 6
        // and 4, 6, 7.
        indices.insert(indices.end(),
                       {base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2), base,
                        static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 3)});
    }
}

// The same 64 x 64 checker the script writes as the player's texture.
// GL_TEXTURE_MAX_ANISOTROPY_EXT, which GLES 2.0's header does not declare.
const GLenum kTextureMaxAnisotropy = 0x84FE;

// The drawing state CUBE_RAW_STATE asks for (see the header).
struct DrawingState
{
    int alpha = 0;
    int stencil = 0;
    int samples = 0;
    // Level 1 means no anisotropy; MakeTexture sets the parameter only above it.
    int aniso = 1;
    int vsync = 0;
    int mipmaps = 0;
};

// A null or empty text leaves the defaults. An item without "=", an unknown key or a negative
// value returns false, with the items before it already stored in state. When a key is repeated,
// the last value wins.
bool ReadDrawingState(const char* text, DrawingState& state)
{
    std::istringstream items(text != nullptr ? text : "");
    for (std::string item; std::getline(items, item, ',');)
    {
        const size_t equals = item.find('=');
        // Empty items are skipped before the test for "=", which they would fail, so
        // "alpha=8,,samples=4" is accepted.
        if (item.empty())
            continue;
        if (equals == std::string::npos)
            return false;
        const std::string key = item.substr(0, equals);
        const int value = std::atoi(item.c_str() + equals + 1);
        // Choosing a pointer to the field lets one range check and one assignment serve all the
        // keys; an unknown key yields null and is rejected below.
        int* field = key == "alpha"     ? &state.alpha
                     : key == "stencil" ? &state.stencil
                     : key == "samples" ? &state.samples
                     : key == "aniso"   ? &state.aniso
                     : key == "vsync"   ? &state.vsync
                     : key == "mipmaps" ? &state.mipmaps
                                        : nullptr;
        if (field == nullptr || value < 0)
            return false;
        *field = value;
    }
    return true;
}

// Leaves the new texture bound to the active texture unit. main depends on that: it selects unit 0
// first and ignores the returned name.
GLuint MakeTexture(int aniso, bool mipmaps)
{
    std::vector<unsigned char> pixels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // The squares are 8 texels wide: (8, 0) gives 1 + 0, odd and dark, while (8, 8) gives
            // 1 + 1, even and light.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            unsigned char* p = &pixels[size_t(y * 64 + x) * 4];
            p[0] = light ? 230 : 60;
            p[1] = light ? 200 : 90;
            p[2] = light ? 120 : 160;
            p[3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter expects mip maps. Without this line a texture with only level 0
    // would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (mipmaps)
    {
        // Needs level 0 uploaded first, as the smaller levels are computed from it. OpenGL ES 2.0
        // allows this only for power-of-two sizes, which 64 x 64 meets.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    // This parameter belongs to an extension, so at the default level no call depends on the
    // driver having it.
    if (aniso > 1)
        glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, float(aniso));
    return texture;
}

// Processor time summed over all the process's threads, not elapsed time. It can therefore grow
// faster than the wall clock when software rendering uses several threads; only the difference of
// two readings is used.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct ThreadTime
{
    // The name as it stands between the parentheses of the stat line, kept for the printed report.
    std::string name;
    // User plus system time since the thread started, in clock ticks.
    unsigned long long ticks = 0;
};

// Returns the threads by id, or an empty map if the folder cannot be opened. A thread that ends
// during the walk leaves no complete stat text and is skipped.
std::map<long, ThreadTime> ReadThreadTimes()
{
    std::map<long, ThreadTime> threads;
    DIR* folder = opendir("/proc/self/task");
    if (folder == nullptr)
        return threads;
    while (const dirent* entry = readdir(folder))
    {
        // The entries "." and ".." parse as 0 and drop out here.
        const long id = std::strtol(entry->d_name, nullptr, 10);
        if (id <= 0)
            continue;
        std::ifstream file(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::stringstream text;
        text << file.rdbuf();
        const std::string stat = text.str();
        // A thread name may itself contain spaces and parentheses, so the name runs from the first
        // "(" to the last ")", and fields are split only after it.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        std::vector<std::string> rest;
        // The first field after the name is the thread's state, field 3 of the line. Index 11 is
        // thus field 14, user time, and index 12 is field 15, system time, so 13 fields are
        // enough.
        for (std::string field; fields >> field && rest.size() < 13;)
            rest.push_back(field);
        if (rest.size() < 13)
            continue;
        threads[id] = {stat.substr(open + 1, close - open - 1),
                       std::strtoull(rest[11].c_str(), nullptr, 10) + std::strtoull(rest[12].c_str(), nullptr, 10)};
    }
    closedir(folder);
    return threads;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <cubes> <frames> [<warm-up> [<width> <height>]]\n", argv[0]);
        return 2;
    }
    const int cubes = std::atoi(argv[1]);
    const int frames = std::atoi(argv[2]);
    const int warmUp = argc > 3 ? std::atoi(argv[3]) : 10;
    // The size counts only when both numbers are given; a width alone leaves 640 x 480.
    const int width = argc > 5 ? std::atoi(argv[4]) : 640;
    const int height = argc > 5 ? std::atoi(argv[5]) : 480;
    if (cubes < 1 || frames < 1 || warmUp < 0 || width < 1 || height < 1)
    {
        std::fprintf(stderr, "cube-scene-raw: cubes, frames and the size must be above 0, the warm-up not below 0\n");
        return 2;
    }
    DrawingState state;
    if (!ReadDrawingState(std::getenv("CUBE_RAW_STATE"), state))
    {
        std::fprintf(stderr,
                     "cube-scene-raw: CUBE_RAW_STATE takes alpha=, stencil=, samples=, aniso=, mipmaps=, vsync=\n");
        return 2;
    }

    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr)
    {
        std::fprintf(stderr, "cube-scene-raw: no X display (is DISPLAY set?)\n");
        return 1;
    }
    const Window window =
        XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
    XMapWindow(x, window);
    // Waits until the X server has handled the window's creation and mapping, before EGL uses the
    // window.
    XSync(x, False);

    EGLDisplay display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x));
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API))
    {
        std::fprintf(stderr, "cube-scene-raw: EGL does not start\n");
        return 1;
    }
    // EGL treats these sizes as minimums, so the chosen configuration may have more than was
    // asked, such as a stencil buffer nobody requested. That is why the actual sizes are printed
    // below.
    const EGLint configAttributes[] = {EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       state.alpha,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       state.stencil,
                                       EGL_SAMPLE_BUFFERS,
                                       state.samples > 0 ? 1 : 0,
                                       EGL_SAMPLES,
                                       state.samples,
                                       EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
    {
        std::fprintf(stderr, "cube-scene-raw: no EGL configuration with RGB8, depth and the state asked\n");
        return 1;
    }
    // Without this attribute EGL creates an OpenGL ES 1 context, which has no shaders.
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLSurface surface = eglCreateWindowSurface(display, config, EGLNativeWindowType(window), nullptr);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context))
    {
        std::fprintf(stderr, "cube-scene-raw: no EGL window surface or context\n");
        return 1;
    }
    // Applies to the surface of the current context, so it must follow eglMakeCurrent.
    eglSwapInterval(display, state.vsync);
    EGLint alpha = 0, depth = 0, stencil = 0, samples = 0;
    eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &alpha);
    eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(display, config, EGL_STENCIL_SIZE, &stencil);
    eglGetConfigAttrib(display, config, EGL_SAMPLES, &samples);
    std::printf("Configuration: alpha %d, depth %d, stencil %d, samples %d\n", alpha, depth, stencil, samples);

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    // Bound locations take effect only at the next link, so these calls must come before
    // glLinkProgram. The uniform locations, in contrast, can be asked for only after it.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_normal");
    glBindAttribLocation(program, 2, "a_uv");
    glLinkProgram(program);
    glUseProgram(program);
    const GLint modelViewProjection = glGetUniformLocation(program, "u_modelViewProjection");
    const GLint model = glGetUniformLocation(program, "u_model");

    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    MakeCube(vertices, indices);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    for (GLuint attribute = 0; attribute < 3; ++attribute)
        glEnableVertexAttribArray(attribute);
    // The stride is 8 floats of 4 bytes. The offsets 0, 12 and 24 match the order in which
    // MakeCube writes position, normal and uv, and refer to the array buffer bound at the time of
    // the call.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(24));
    glActiveTexture(GL_TEXTURE0);
    MakeTexture(state.aniso, state.mipmaps != 0);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    // The scene of the script's game: the grid, the cubes' common rotation, the light's direction
    // (the light's rotation applied to +z, pointing back towards the light) and colours.
    const Matrix light = TranslationRotation(0, 0, 0, 0.40822f, -0.23457f, 0.10938f, 0.87543f);
    // Elements 8 to 10 are the image of +z under the rotation. Negated, they give about (0.32,
    // 0.77, -0.56), already of unit length as the shader needs.
    glUniform3f(glGetUniformLocation(program, "u_toLight"), -light.m[8], -light.m[9], -light.m[10]);
    glUniform3f(glGetUniformLocation(program, "u_lightColor"), 1.0f, 0.95f, 0.8f);
    glUniform3f(glGetUniformLocation(program, "u_ambient"), 0.2f, 0.2f, 0.2f);
    glUniform4f(glGetUniformLocation(program, "u_color"), 1, 1, 1, 1);
    // The smallest square grid that holds all cubes: 10 cubes give a side of 4, with the last
    // places left empty.
    const int side = int(std::ceil(std::sqrt(double(cubes))));
    const float spacing = 1.5f;
    // Half the grid's height divided by the tangent of half the 60 degree field of view, plus 2
    // units of margin. For 100 cubes that is 7.5 / 0.577 + 2, about 15. Only the height is
    // considered, so a window narrower than it is high can cut off the sides.
    const float distance = side * spacing * 0.5f / std::tan(30.0f * 3.14159265f / 180.0f) + 2.0f;
    // Moving the world by -distance along z is the same as placing the camera at +distance,
    // looking along -z.
    Matrix view = TranslationRotation(0, 0, -distance, 0, 0, 0, 1);
    const Matrix viewProjection =
        Multiply(Perspective(60.0f * 3.14159265f / 180.0f, float(width) / float(height), 0.3f, 1000.0f), view);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glViewport(0, 0, width, height);
    glClearColor(0.05f, 0.05f, 0.1f, 1);

    std::map<long, ThreadTime> threadsAtStart;
    double processStart = 0;
    for (int frame = 0; frame < warmUp + frames; ++frame)
    {
        // Taken before the first measured frame is drawn; with a warm-up of 0 that is the first
        // pass. With 10 warm-up and 100 measured frames, frames 10 to 109 count.
        if (frame == warmUp)
        {
            // The threads are read before the process clock, so the cost of reading /proc stays
            // out of the process figure. The end keeps the same rule by reading the process clock
            // first.
            threadsAtStart = ReadThreadTimes();
            processStart = ProcessSeconds();
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int cube = 0; cube < cubes; ++cube)
        {
            // Centres the grid on the origin: with a side of 4 the columns lie at -2.25, -0.75,
            // 0.75 and 2.25.
            const float cx = (float(cube % side) - float(side - 1) * 0.5f) * spacing;
            const float cy = (float(cube / side) - float(side - 1) * 0.5f) * spacing;
            // The matrices are built again for each cube in each frame, so this arithmetic is part
            // of the measured time.
            const Matrix world = TranslationRotation(cx, cy, 0, 0.2798f, 0.3647f, 0.1159f, 0.8806f);
            const Matrix clip = Multiply(viewProjection, world);
            // OpenGL ES 2.0 accepts only GL_FALSE for the transpose argument, so the matrices must
            // already be column-major.
            glUniformMatrix4fv(modelViewProjection, 1, GL_FALSE, clip.m);
            glUniformMatrix4fv(model, 1, GL_FALSE, world.m);
            // With an element buffer bound, the null pointer means offset 0 in that buffer.
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        }
        eglSwapBuffers(display, surface);
        // Empties the event queue so that it cannot grow during a long run. XNextEvent would block
        // on an empty queue, hence the test first.
        while (XPending(x) > 0)
        {
            XEvent event;
            XNextEvent(x, &event);
        }
    }

    // Turns seconds for the whole run into microseconds per frame: over 100 frames the factor is
    // 10,000, so 0.5 s becomes 5,000 us.
    const double perFrame = 1e6 / frames;
    std::printf("Frame CPU process: %.1f us per frame over %d frames\n", (ProcessSeconds() - processStart) * perFrame,
                frames);
    // Thread times are only as fine as one tick. At 100 ticks per second and 100 frames, one tick
    // is already 100 us per frame, so short runs give coarse thread figures.
    const double secondsPerTick = 1.0 / double(sysconf(_SC_CLK_TCK));
    for (const auto& [id, time] : ReadThreadTimes())
    {
        const auto before = threadsAtStart.find(id);
        // A thread started after the first reading counts from 0. One that ended before the second
        // reading is not listed, though its time is in the process figure.
        const unsigned long long start = before != threadsAtStart.end() ? before->second.ticks : 0;
        std::printf("Frame CPU thread %ld %s: %.1f us per frame\n", id, time.name.c_str(),
                    double(time.ticks - start) * secondsPerTick * perFrame);
    }
    // The context is released first because EGL puts off destroying a context or surface that is
    // still current. The window and the X connection go last, since EGL uses both.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    eglTerminate(display);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    return 0;
}
