/*
 * Turns one frame's snapshot into OpenGL draw calls for a window, and can read the finished pixels
 * back for a picture. The constructor compiles a flat program for the UI and a lit one for the
 * world, then uploads the built-in shapes; it, `Draw`, `ReadPixels` and the destructor need the
 * same GL context current. `Draw` clears the window, then paints screen camera pictures, the world
 * per camera, the snapshot's UI and the overlay, in that order, so later things cover earlier
 * ones. Textures, labels and content meshes are made the first time a draw asks for them and kept
 * in caches by key. The frame counter in `Impl` drives both the retries for missing textures and
 * the eviction of unused entries.
 */
#include "desktop/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "desktop/particle_field.h"
#include "desktop/primitive_meshes.h"
#include "desktop/rich_text.h"
#include "desktop/text_renderer.h"

namespace desktop {

namespace {

// Maps reference units to clip space with y pointing up, so (0, 0) is the lower left corner of the
// viewport. With a 1280 x 720 reference, (640, 360) becomes (0, 0) and (1280, 720) becomes (1, 1).
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
uniform vec2 reference;
out vec2 vUv;
void main() {
    vUv = uv;
    gl_Position = vec4(position / reference * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Greying happens after the tint, so it drops the tint's hue too, but it keeps alpha. The
// brightness is squeezed into 0.2 to 0.75: black comes out as 0.2 and white as 0.75.
constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D picture;
uniform int textured;
uniform int greyed;
uniform vec4 tint;
out vec4 colour;
void main() {
    vec4 c = textured == 1 ? texture(picture, vUv) * tint : tint;
    if (greyed == 1) {
        float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = vec3(l * 0.55 + 0.2);
    }
    colour = c;
}
)";

// The normal is passed on unnormalised; the fragment shader normalises it after interpolation.
// `colour` multiplies the result, so a vertex array without that attribute depends on the constant
// value set for location 3.
constexpr const char* kWorldVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 colour;
uniform mat4 mvp;
uniform mat3 normalMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
void main() {
    vNormal = normalMatrix * normal;
    vUv = uv;
    vColour = colour;
    gl_Position = mvp * vec4(position, 1.0);
}
)";

// Lit faces range from 0.35 of their colour, turned away from the sun, to the full colour when
// facing it. The discard matters for depth as well as colour: a nearly invisible texel would
// otherwise still write depth and hide what is drawn behind it later.
constexpr const char* kWorldFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D picture;
uniform int textured;
uniform int lit;
uniform vec4 tint;
out vec4 colour;
void main() {
    vec4 c = (textured == 1 ? texture(picture, vUv) * tint : tint) * vColour;
    if (lit == 1) {
        vec3 sun = normalize(vec3(0.35, 0.85, -0.4));
        float diffuse = max(dot(normalize(vNormal), sun), 0.0);
        c.rgb *= 0.35 + 0.65 * diffuse;
    }
    if (c.a < 0.01) discard;
    colour = c;
}
)";

// A mesh's vertex array with its buffers. A `count` of 0 marks a mesh with nothing to draw, which
// may have no GL objects at all.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    const void* source = nullptr;
};

// A cached picture. An `id` of 0 means that the key was asked for but no usable picture came, so
// the entry serves as a note of the miss.
struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    const void* source = nullptr;
    std::int64_t lastUsed = 0;
    std::int64_t retryAt = 0;  ///< For a key without a texture: the frame to ask again.
};

/// A camera picture's texture, updated in place whenever a new picture arrives.
struct StreamedTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    // The serial of the picture now in the texture, compared with the incoming one to skip
    // needless uploads.
    std::int64_t serial = 0;
};

// A rendered label, its size in window pixels. An `id` of 0 records text that produced no image,
// so it isn't rendered again each frame.
struct GpuText {
    GLuint id = 0;
    int width = 0, height = 0;
    std::int64_t lastUsed = 0;
};

// Writes to `error` only while it is empty, so the first failure is the one reported. The shader
// is returned even when it failed; linking then fails as well, but its vaguer message can't
// replace the compile log.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 1024> log{};
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error.empty()) error = std::string("shader compile failed: ") + log.data();
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok && error.empty()) error = "shader link failed";
    // A shader deleted while attached is only marked for deletion; GL frees it when the program
    // goes, so the program is all the caller has to release.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// Makes a texture from tightly packed RGBA rows; `rgba` must hold width * height * 4 bytes. The
// texture stays bound on the active unit, and the caller owns the returned name.
GLuint Upload(int width, int height, const std::uint8_t* rgba, bool flipRows) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (flipRows) {
        // Texture rows run from the bottom in OpenGL; the pictures come top row first.
        std::vector<std::uint8_t> flipped(static_cast<std::size_t>(width) * height * 4);
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        // Row y is filled from row height - 1 - y: with three rows, row 0 takes source row 2, row
        // 1 stays in place and row 2 takes source row 0.
        for (int y = 0; y < height; ++y)
            std::copy(rgba + row * (height - 1 - y), rgba + row * (height - y), flipped.begin() + row * y);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    // The default minifying filter expects mipmaps. None are uploaded, so without this setting the
    // texture would be incomplete and would not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at an edge from blending in texels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

/// Draws a rectangle with the UI program's buffer bound: corners in reference units, texture coordinates at them.
void UiQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    // Strip order: lower left, lower right, upper left, upper right, each as x, y, u, v. The 16
    // floats exactly fill the storage the constructor reserved, and overwrite the previous quad.
    const std::array<float, 16> v{x0, y0, u0, v0, x1, y0, u1, v0, x0, y1, u0, v1, x1, y1, u1, v1};
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v), v.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

/// The world shader's vertex on the bound buffer: position, normal and texture coordinate, eight floats; with
/// `colour`, a colour after them, twelve floats (what is built each frame: sprites, particles, camera surfaces).
constexpr int kDynamicFloats = 12;
// Records the layout in the bound vertex array, together with whichever array buffer is bound at
// the time, so both must be bound first. The strides come to 32 bytes, or 48 with colour.
void VertexLayout(bool colour) {
    const GLsizei stride = (colour ? kDynamicFloats : 8) * static_cast<GLsizei>(sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Location 3 stays disabled here, which makes the shader read the constant attribute value
    // instead of a buffer.
    if (!colour) return;
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
}

// Interleaves the mesh into one vertex buffer and uploads it with its 32-bit indices. Normals and
// texture coordinates may be shorter than the positions: the missing ones become straight up and
// (0, 0), so partial data never reads past the end of its arrays.
GpuMesh UploadMesh(const engine::MeshData& mesh) {
    GpuMesh gpu;
    std::vector<float> vertices;
    vertices.reserve(mesh.positions.size() * 8);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const engine::Vec3 p = mesh.positions[i];
        const engine::Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : engine::Vec3{0, 1, 0};
        const engine::Vec2 t = i < mesh.uvs.size() ? mesh.uvs[i] : engine::Vec2{0, 0};
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.ebo);
    // The element buffer binding belongs to the vertex array, so it must be made while that array
    // is bound; drawing later needs to bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    VertexLayout(false);
    glBindVertexArray(0);
    gpu.count = static_cast<GLsizei>(mesh.indices.size());
    return gpu;
}

// Resetting the struct to zeros makes a second call on the same mesh harmless.
void FreeMesh(GpuMesh& mesh) {
    if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
    if (mesh.vbo) glDeleteBuffers(1, &mesh.vbo);
    if (mesh.ebo) glDeleteBuffers(1, &mesh.ebo);
    mesh = GpuMesh{};
}

/// True when the matrix's linear part turns space inside out (a negative determinant).
bool MirrorsOrientation(const engine::Mat4& m) {
    // Expands the 3 x 3 determinant along the first row. A scale of (-1, 1, 1) gives -1 and counts
    // as mirrored, (-1, -1, 1) gives 1 and does not, and a flattened matrix with determinant 0
    // counts as not mirrored.
    const double det = static_cast<double>(m(0, 0)) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                       static_cast<double>(m(0, 1)) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                       static_cast<double>(m(0, 2)) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    return det < 0;
}

// Uses the inverse transpose so that normals stay perpendicular to their surfaces under uneven
// scaling: a scale of 2 along x multiplies a normal's x by 0.5. The nine values are listed column
// by column, as `glUniformMatrix3fv` reads them without transposing.
std::array<float, 9> NormalMatrix(const engine::Mat4& world) {
    const engine::Mat4 n = world.Inverse().Transposed();
    return {n(0, 0), n(1, 0), n(2, 0), n(0, 1), n(1, 1), n(2, 1), n(0, 2), n(1, 2), n(2, 2)};
}

/// Drops cache entries unused since `before`, releasing their textures.
template <class Map>
void Evict(Map& map, std::int64_t before) {
    // `erase` hands back the next entry, so the iterator advances by itself only when the entry is
    // kept. Passing INT64_MAX empties the map, since frame numbers stay below it.
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.lastUsed < before) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// Everything the renderer keeps between frames, including the GL objects that `~GlRenderer` must
// release by hand. `FindTexture` and `FindMesh` return pointers into the maps; these survive
// insertions but not the erasing of their entry, which is why eviction waits until the end of
// `Draw`.
struct GlRenderer::Impl {
    RendererSettings settings;
    TextRenderer text;
    GLuint uiProgram = 0, worldProgram = 0;
    GLint uiReference = -1, uiTextured = -1, uiGreyed = -1, uiTint = -1;
    GLint wMvp = -1, wNormal = -1, wTextured = -1, wLit = -1, wTint = -1;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint dynVao = 0, dynVbo = 0;
    // Indexed by the numeric value of `engine::PrimitiveType`, 0 to 5.
    std::array<GpuMesh, 6> primitives{};
    std::unordered_map<std::string, GpuMesh> contentMeshes;
    std::unordered_map<std::string, GpuTexture> textures;
    std::unordered_map<std::string, GpuText> texts;
    std::string key;  ///< Reused to build cache keys without allocating once it has grown.
    std::vector<StreamedTexture> streamed;  ///< One per camera picture of the snapshot, in its order.
    std::vector<Particle> particles;
    // Vertices queued for the next dynamic draw. Clearing the vector keeps its capacity, so later
    // frames can fill it without allocating again.
    std::vector<float> dynamic;
    // Counts calls to `Draw` and is the clock for `lastUsed` and `retryAt`.
    std::int64_t frame = 0;

    // `settings` is declared before `text`, so it is already filled when the font paths are read
    // from it; swapping the two members would break this.
    explicit Impl(RendererSettings s) : settings(std::move(s)), text(settings.fontPath, settings.boldFontPath) {}
    const GpuTexture* FindTexture(const TextureSource& source, const std::string& key);
    const GpuMesh* FindMesh(const MeshSource& source, const engine::MeshDraw& draw);
    /// The texture of the snapshot's camera picture `index`, uploaded when the picture changed.
    const StreamedTexture& Stream(std::size_t index, const engine::CameraPicture& picture);
};

// Runs to the end even after a failure, leaving the first message in `error_`: a font error comes
// before shader errors, because `Compile` and `Link` don't overwrite it. The `picture` sampler is
// not set, so it keeps GL's initial value 0, which is the texture unit `Draw` activates.
GlRenderer::GlRenderer(RendererSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {
    Impl& g = *impl_;
    if (!g.text.ok()) error_ = g.text.error();
    g.uiProgram = Link(kUiVertex, kUiFragment, error_);
    g.worldProgram = Link(kWorldVertex, kWorldFragment, error_);
    g.uiReference = glGetUniformLocation(g.uiProgram, "reference");
    g.uiTextured = glGetUniformLocation(g.uiProgram, "textured");
    g.uiGreyed = glGetUniformLocation(g.uiProgram, "greyed");
    g.uiTint = glGetUniformLocation(g.uiProgram, "tint");
    g.wMvp = glGetUniformLocation(g.worldProgram, "mvp");
    g.wNormal = glGetUniformLocation(g.worldProgram, "normalMatrix");
    g.wTextured = glGetUniformLocation(g.worldProgram, "textured");
    g.wLit = glGetUniformLocation(g.worldProgram, "lit");
    g.wTint = glGetUniformLocation(g.worldProgram, "tint");

    glGenVertexArrays(1, &g.uiVao);
    glBindVertexArray(g.uiVao);
    glGenBuffers(1, &g.uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    // Room for one quad, four vertices of four floats, without contents; `UiQuad` writes them just
    // before drawing.
    glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));

    glGenVertexArrays(1, &g.dynVao);
    glBindVertexArray(g.dynVao);
    glGenBuffers(1, &g.dynVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.dynVbo);
    // The buffer has no storage yet, but the layout refers to the buffer by name, so later
    // `glBufferData` calls can resize it without setting the attributes again.
    VertexLayout(true);
    glBindVertexArray(0);

    for (int i = 0; i < 6; ++i)
        g.primitives[static_cast<std::size_t>(i)] = UploadMesh(PrimitiveMesh(static_cast<engine::PrimitiveType>(i)));
}

// The GL context must still be current here, because the deletions are GL calls. The members of
// `Impl` are freed after this body has run.
GlRenderer::~GlRenderer() {
    Impl& g = *impl_;
    for (GpuMesh& m : g.primitives)
        FreeMesh(m);
    for (auto& [k, m] : g.contentMeshes)
        FreeMesh(m);
    Evict(g.textures, INT64_MAX);
    Evict(g.texts, INT64_MAX);
    for (StreamedTexture& t : g.streamed)
        if (t.id) glDeleteTextures(1, &t.id);
    glDeleteBuffers(1, &g.uiVbo);
    glDeleteVertexArrays(1, &g.uiVao);
    glDeleteBuffers(1, &g.dynVbo);
    glDeleteVertexArrays(1, &g.dynVao);
    glDeleteProgram(g.uiProgram);
    glDeleteProgram(g.worldProgram);
}

// Looks up a key, asking `source` for the picture on a miss, and returns null while there is none
// to draw. The parameter `key` hides the member of the same name. Rows are flipped on upload, so
// the picture's top ends up at t = 1, unlike in `Stream`.
const GpuTexture* GlRenderer::Impl::FindTexture(const TextureSource& source, const std::string& key) {
    Impl& g = *this;
    if (key.empty()) return nullptr;
    auto it = g.textures.find(key);
    if (it == g.textures.end()) it = g.textures.emplace(key, GpuTexture{}).first;
    GpuTexture& t = it->second;
    // A miss is marked as used too, so a key that is still wanted keeps its `retryAt` through
    // eviction.
    t.lastUsed = g.frame;
    if (t.id) return &t;
    if (g.frame < t.retryAt || !source) return nullptr;
    // The next attempt is set before asking, so a failure costs one request per 30 frames: a miss
    // in frame 10 returns null at once in frames 11 to 39 and asks again in frame 40.
    t.retryAt = g.frame + 30;
    std::shared_ptr<const engine::Texture> picture = source(key);
    // The byte count is checked because the upload reads the full size: a 2 x 2 picture needs 16
    // bytes. A short buffer is treated like a missing picture.
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() < static_cast<std::size_t>(picture->width) * picture->height * 4)
        return nullptr;
    t.id = Upload(picture->width, picture->height, picture->rgba.data(), true);
    t.width = picture->width;
    t.height = picture->height;
    t.source = picture.get();
    return &t;
}

// Keeps one texture per slot and uploads only when the serial changes. The returned reference
// points into a vector that may grow, so it is good only until the next call. An unusable picture
// leaves the slot as it was: the earlier picture still shows, or `id` is 0 if there was none.
const StreamedTexture& GlRenderer::Impl::Stream(std::size_t index, const engine::CameraPicture& picture) {
    if (streamed.size() <= index) streamed.resize(index + 1);
    StreamedTexture& t = streamed[index];
    // A new slot has serial 0, so the `id` test is needed to upload a first picture whose own
    // serial is 0.
    if (t.serial == picture.serial && t.id) return t;
    const std::size_t bytes = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3;
    if (picture.width <= 0 || picture.height <= 0 || picture.bgr.size() < bytes) return t;
    // BGR rows are packed without padding. At GL's default alignment of 4, a 3-pixel row of 9
    // bytes would be read as 12 and the picture would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!t.id) {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, t.id);
    }
    // Rows go up as they come (top row first), so the picture's top is at t = 0.
    if (t.width == picture.width && t.height == picture.height) {
        // With an unchanged size the existing storage is overwritten; a new size needs new storage
        // from `glTexImage2D`.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_BGR, GL_UNSIGNED_BYTE,
                        picture.bgr.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, picture.width, picture.height, 0, GL_BGR, GL_UNSIGNED_BYTE,
                     picture.bgr.data());
        t.width = picture.width;
        t.height = picture.height;
    }
    // Set only after an upload, so a picture rejected above is looked at again on the next call.
    t.serial = picture.serial;
    return t;
}

// An empty key selects a built-in shape; other keys go through the content cache, which holds its
// meshes until the renderer is destroyed. A mesh without indices is cached with `count` 0: the
// first call returns that entry and later calls null, so callers must test both.
const GpuMesh* GlRenderer::Impl::FindMesh(const MeshSource& source, const engine::MeshDraw& draw) {
    Impl& g = *this;
    if (draw.meshKey.empty()) {
        const auto index = static_cast<std::size_t>(draw.primitive);
        return index < g.primitives.size() ? &g.primitives[index] : nullptr;
    }
    auto it = g.contentMeshes.find(draw.meshKey);
    if (it != g.contentMeshes.end()) return it->second.count ? &it->second : nullptr;
    std::shared_ptr<const engine::MeshData> mesh = source ? source(draw.meshKey) : nullptr;
    if (!mesh) return nullptr;  // asked again next frame: content may still be loading
    GpuMesh gpu = mesh->indices.empty() ? GpuMesh{} : UploadMesh(*mesh);
    return &g.contentMeshes.emplace(draw.meshKey, gpu).first->second;
}

// Advances the frame clock, then recomputes `fit_`, on which the rest of the method depends for
// turning reference units into window pixels. `overlay` is laid out in reference units, while the
// snapshot's rectangles are in its own screen units.
void GlRenderer::Draw(const engine::DrawSnapshot& snapshot, const std::vector<engine::UIDraw>& overlay, int windowWidth,
                      int windowHeight) {
    Impl& g = *impl_;
    ++g.frame;
    fit_ = CanvasFit(g.settings.reference, windowWidth, windowHeight);
    // Cameras place their viewports on the game's screen; the UI is laid out on the same screen.
    const engine::Vec2 screen =
        snapshot.screenSize.x > 0 && snapshot.screenSize.y > 0 ? snapshot.screenSize : g.settings.reference;
    // Factor from screen units to reference units: a 2560 x 1440 screen with a 1280 x 720
    // reference gives 0.5 on both axes.
    const engine::Vec2 unit{g.settings.reference.x / screen.x, g.settings.reference.y / screen.y};

    // `glClear` obeys the scissor box, so it is off for the first clear, which blackens the whole
    // window. The second clear is confined to the fitted area, leaving black borders around it.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(fit_.viewportX(), fit_.viewportY(), fit_.viewportWidth(), fit_.viewportHeight());
    const engine::Color bg = g.settings.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque. Half-transparent paint over
    // alpha 1 gives 0.5 + 1 * 0.5 = 1; with the colour factors it would give 0.5 * 0.5 + 0.5 =
    // 0.75, and `ReadPixels` would return that.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);

    // Camera pictures placed on the screen lie behind everything, covering it and keeping their shape.
    for (std::size_t i = 0; i < snapshot.cameraPictures.size(); ++i) {
        const engine::CameraPictureDraw& draw = snapshot.cameraPictures[i];
        if (draw.placement != engine::CameraBackground::Placement::Screen) continue;
        const StreamedTexture& texture = g.Stream(i, *draw.picture);
        if (!texture.id) continue;
        glViewport(fit_.viewportX(), fit_.viewportY(), fit_.viewportWidth(), fit_.viewportHeight());
        glUseProgram(g.uiProgram);
        glUniform2f(g.uiReference, g.settings.reference.x, g.settings.reference.y);
        glUniform1i(g.uiTextured, 1);
        glUniform1i(g.uiGreyed, 0);
        glUniform4f(g.uiTint, 1, 1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glBindVertexArray(g.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
        // Compares the two shapes to decide where to crop. A 4:3 picture on a 16:9 area has a
        // ratio of 1.333 / 1.778 = 0.75, so `dv` is 0.125 and the middle three quarters of its
        // height are shown at full width.
        const float picture = static_cast<float>(texture.width) / static_cast<float>(texture.height);
        const float area = g.settings.reference.x / g.settings.reference.y;
        // The part of the picture shown: its middle, cut at the sides or at the top and bottom.
        const float du = picture > area ? (1 - area / picture) / 2 : 0;
        const float dv = picture > area ? 0 : (1 - picture / area) / 2;
        // The v coordinates run from 1 - dv at the bottom to dv at the top, because streamed
        // pictures have their top row at t = 0.
        UiQuad(0, 0, g.settings.reference.x, g.settings.reference.y, du, 1 - dv, 1 - du, dv);
    }

    // The world seen by one camera, in its viewport; `clip` (screen units) narrows what it may touch.
    auto drawWorld = [&](const engine::CameraDraw& camera, const std::optional<engine::ScreenRect>& clip) {
        const engine::ScreenRect area{{camera.viewport.min.x * unit.x, camera.viewport.min.y * unit.y},
                                      {camera.viewport.size.x * unit.x, camera.viewport.size.y * unit.y}};
        int x = 0, y = 0, w = 0, h = 0;
        fit_.ReferenceToViewport(area, x, y, w, h);
        if (w <= 0 || h <= 0) return;
        glUseProgram(g.worldProgram);
        // The viewport stays the camera's full area even when clipped. The clip narrows only the
        // scissor box, so the image is cut off and not squeezed.
        glViewport(x, y, w, h);
        int sx = x, sy = y, sw = w, sh = h;
        if (clip) {
            int cx = 0, cy = 0, cw = 0, ch = 0;
            fit_.ReferenceToViewport({{clip->min.x * unit.x, clip->min.y * unit.y},
                                      {clip->size.x * unit.x, clip->size.y * unit.y}},
                                     cx, cy, cw, ch);
            // Intersects viewport and clip. A viewport from x = 100, 400 wide, and a clip from x =
            // 300, 500 wide, give sx = 300 and sw = min(500, 800) - 300 = 200. No overlap gives
            // zero or less, and GL rejects a negative scissor size.
            sx = std::max(x, cx);
            sy = std::max(y, cy);
            sw = std::min(x + w, cx + cw) - sx;
            sh = std::min(y + h, cy + ch) - sy;
            if (sw <= 0 || sh <= 0) return;
        }
        glScissor(sx, sy, sw, sh);
        // The scissor box set above confines these clears to the camera's own area. Without a
        // colour clear the camera draws over what is already there, but depth is still cleared so
        // that an earlier camera's distances can't hide its objects.
        if (camera.clearColor) {
            glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        const engine::Mat4 viewProjection = camera.projection * camera.view;
        // Tests the layer's bit in the camera's mask: layer 5 tests bit value 32. The range check
        // comes first because shifting a 32-bit value by a negative amount or by 32 or more is
        // undefined.
        auto drawn = [&camera](int layer) {
            return layer >= 0 && layer < 32 && (camera.cullingMask & (1u << static_cast<unsigned>(layer))) != 0;
        };

        glUniform1i(g.wLit, 1);
        // Meshes carry no vertex colours: theirs is white.
        glVertexAttrib4f(3, 1, 1, 1, 1);
        for (const engine::MeshDraw& mesh : snapshot.meshes) {
            if (!drawn(mesh.layer)) continue;
            const GpuMesh* gpu = g.FindMesh(meshes_, mesh);
            if (!gpu || !gpu->count) continue;
            const engine::Mat4 mvp = viewProjection * mesh.world;
            // Faces wind counter-clockwise seen from outside; a mirroring transform (the view turns the engine's
            // left-handed world into OpenGL's right-handed eye space, and an object may be scaled by a negative
            // factor) shows them clockwise on the screen, so the front is taken from the sign of the mirroring.
            glFrontFace(MirrorsOrientation(camera.view * mesh.world) ? GL_CW : GL_CCW);
            // Built from the world matrix alone, without the view, because the shader's sun
            // direction is fixed in world space; lighting therefore doesn't change as the camera
            // turns.
            const auto normal = NormalMatrix(mesh.world);
            glUniformMatrix4fv(g.wMvp, 1, GL_FALSE, mvp.m.data());
            glUniformMatrix3fv(g.wNormal, 1, GL_FALSE, normal.data());
            // While a texture is missing the mesh is still drawn, in its plain tint.
            const GpuTexture* texture = g.FindTexture(textures_, mesh.textureKey);
            glUniform1i(g.wTextured, texture ? 1 : 0);
            if (texture) glBindTexture(GL_TEXTURE_2D, texture->id);
            glUniform4f(g.wTint, mesh.color.r, mesh.color.g, mesh.color.b, mesh.color.a);
            glBindVertexArray(gpu->vao);
            glDrawElements(GL_TRIANGLES, gpu->count, GL_UNSIGNED_INT, nullptr);
        }

        // Sprites and particles: unlit, see-through, both faces, drawn after the solid meshes without writing depth.
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glUniform1i(g.wLit, 0);
        const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
        glUniformMatrix3fv(g.wNormal, 1, GL_FALSE, identity.data());
        glBindVertexArray(g.dynVao);
        // The array buffer binding is not part of the vertex array's state, so it must be bound
        // explicitly for the `glBufferData` in `flush` to reach this buffer.
        glBindBuffer(GL_ARRAY_BUFFER, g.dynVbo);
        // Queues a quad as two triangles, a-b-c and a-c-d, with the corners given in order around
        // the edge. Texture coordinates go from (u0, v0) at `a` to (u1, v1) at `c`. Nothing is
        // drawn until `flush`.
        auto quad = [&g](engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, float u0, float v0, float u1,
                         float v1, engine::Color k = engine::Color::White()) {
            const std::array<float, 6 * kDynamicFloats> v{
                a.x, a.y, a.z, 0, 0, 1, u0, v0, k.r, k.g, k.b, k.a, b.x, b.y, b.z, 0, 0, 1, u1, v0, k.r, k.g, k.b, k.a,
                c.x, c.y, c.z, 0, 0, 1, u1, v1, k.r, k.g, k.b, k.a, a.x, a.y, a.z, 0, 0, 1, u0, v0, k.r, k.g, k.b, k.a,
                c.x, c.y, c.z, 0, 0, 1, u1, v1, k.r, k.g, k.b, k.a, d.x, d.y, d.z, 0, 0, 1, u0, v1, k.r, k.g, k.b, k.a};
            g.dynamic.insert(g.dynamic.end(), v.begin(), v.end());
        };
        // Draws the queued vertices with the uniforms and texture set at this moment, so it has to
        // run before any of them change for the next item. One quad is 72 floats, or 6 vertices.
        auto flush = [&g] {
            if (g.dynamic.empty()) return;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.dynamic.size() * sizeof(float)), g.dynamic.data(),
                         GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.dynamic.size() / kDynamicFloats));
            g.dynamic.clear();
        };

        // Camera pictures placed as surfaces: solid, unlit, both faces, the picture's top at the quad's +y.
        glUniform4f(g.wTint, 1, 1, 1, 1);
        glUniform1i(g.wTextured, 1);
        for (std::size_t i = 0; i < snapshot.cameraPictures.size(); ++i) {
            const engine::CameraPictureDraw& draw = snapshot.cameraPictures[i];
            if (draw.placement != engine::CameraBackground::Placement::Surface || !drawn(draw.layer)) continue;
            const StreamedTexture& texture = g.Stream(i, *draw.picture);
            if (!texture.id) continue;
            const engine::Mat4 mvp = viewProjection * draw.world;
            glUniformMatrix4fv(g.wMvp, 1, GL_FALSE, mvp.m.data());
            glBindTexture(GL_TEXTURE_2D, texture.id);
            // A surface is solid, so it writes depth and hides sprites behind it. The `flush` must
            // happen before the mask is switched off again.
            glDepthMask(GL_TRUE);
            quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, 0, 1, 1, 0);
            flush();
            glDepthMask(GL_FALSE);
        }

        for (const engine::SpriteDraw& sprite : snapshot.sprites) {
            if (!drawn(sprite.layer)) continue;
            const GpuTexture* texture = g.FindTexture(textures_, sprite.spriteKey);
            // A sprite is its whole texture at 100 pixels per unit with its pivot at the lower left.
            const float w = texture ? static_cast<float>(texture->width) / 100.0f : 1.0f;
            const float h = texture ? static_cast<float>(texture->height) / 100.0f : 1.0f;
            const engine::Mat4 mvp = viewProjection * sprite.world;
            glUniformMatrix4fv(g.wMvp, 1, GL_FALSE, mvp.m.data());
            glUniform1i(g.wTextured, texture ? 1 : 0);
            if (texture) glBindTexture(GL_TEXTURE_2D, texture->id);
            glUniform4f(g.wTint, sprite.color.r, sprite.color.g, sprite.color.b, sprite.color.a);
            // Flipping swaps the texture coordinates and leaves the corners alone: with `flipX`, u
            // runs from 1 to 0, so the sprite keeps its place.
            const float u0 = sprite.flipX ? 1.0f : 0.0f, v0 = sprite.flipY ? 1.0f : 0.0f;
            quad({0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, u0, v0, 1 - u0, 1 - v0);
            // Flushed one by one, since each sprite has its own matrix, tint and texture.
            flush();
        }

        // Billboards face the camera: its right and up axes are the view matrix's first two rows.
        const engine::Vec3 right{camera.view(0, 0), camera.view(0, 1), camera.view(0, 2)};
        const engine::Vec3 up{camera.view(1, 0), camera.view(1, 1), camera.view(1, 2)};
        // Particle and trail positions are used as world coordinates, so this one matrix serves
        // both loops below.
        glUniformMatrix4fv(g.wMvp, 1, GL_FALSE, viewProjection.m.data());
        for (const engine::ParticleDraw& system : snapshot.particles) {
            if (!drawn(system.layer) || !ParticlesInView(system, camera.view, camera.projection)) continue;
            SimulateParticles(system, g.particles);
            if (g.particles.empty()) continue;
            const GpuTexture* texture = g.FindTexture(textures_, system.textureKey);
            glUniform1i(g.wTextured, texture ? 1 : 0);
            if (texture) glBindTexture(GL_TEXTURE_2D, texture->id);
            // One draw per system: each particle's colour (fading as it ages) goes with its vertices.
            glUniform4f(g.wTint, 1, 1, 1, 1);
            for (const Particle& p : g.particles) {
                // Half the size along each axis puts the particle's position at the middle of its
                // quad.
                const engine::Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
                quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, 0, 0, 1, 1,
                     p.color);
            }
            flush();
        }

        // Trails: ribbons turned to the camera through their points, oldest first, `endWidth` at the tail widening
        // to `startWidth` at the object; the texture runs along the ribbon from the tail.
        const engine::Vec3 back{camera.view(2, 0), camera.view(2, 1), camera.view(2, 2)};
        for (const engine::TrailDraw& trail : snapshot.trails) {
            // Two points are the least that form a segment, and the divisions by n - 1 below
            // depend on it.
            if (!drawn(trail.layer) || trail.points.size() < 2) continue;
            const GpuTexture* texture = g.FindTexture(textures_, trail.textureKey);
            glUniform1i(g.wTextured, texture ? 1 : 0);
            if (texture) glBindTexture(GL_TEXTURE_2D, texture->id);
            glUniform4f(g.wTint, trail.color.r, trail.color.g, trail.color.b, trail.color.a);
            const std::size_t n = trail.points.size();
            // Gives the offset from point i to the ribbon's edge. The direction is taken from the
            // previous to the next point, which smooths bends; at the two ends the missing
            // neighbour is replaced by the point itself.
            auto side = [&](std::size_t i) {
                const engine::Vec3 along = trail.points[std::min(i + 1, n - 1)].position -
                                           trail.points[i == 0 ? 0 : i - 1].position;
                // `back` is the view matrix's third row, its depth axis, so the product lies
                // across the ribbon and flat to the camera. It vanishes when the trail runs
                // straight along the view or its points coincide; the camera's right axis then
                // stands in, as a zero vector has no direction to normalise.
                engine::Vec3 across = engine::Cross(along, back);
                if (across.Length() < 1e-6f) across = right;
                // Runs from 0 at the tail to 1 at the newest point. With five points, `endWidth` 0
                // and `startWidth` 1, point 2 gets t = 0.5, a width of 0.5 and an offset of 0.25
                // to each side.
                const float t = static_cast<float>(i) / static_cast<float>(n - 1);
                const float width = trail.endWidth + (trail.startWidth - trail.endWidth) * t;
                return across.Normalized() * (width * 0.5f);
            };
            engine::Vec3 s0 = side(0);
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const engine::Vec3 s1 = side(i + 1);
                const engine::Vec3 p0 = trail.points[i].position, p1 = trail.points[i + 1].position;
                const float v0 = static_cast<float>(i) / static_cast<float>(n - 1);
                const float v1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
                quad(p0 - s0, p0 + s0, p1 + s1, p1 - s1, 0, v0, 1, v1);
                // The next segment starts from the same offset this one ended with, so neighbours
                // share an edge and no gap opens at a bend.
                s0 = s1;
            }
            flush();
        }
        // `glClear` leaves depth untouched while the mask is off, so it must be on again before
        // the next camera or frame clears. The depth test goes off because the UI relies on
        // drawing order alone.
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    };
    // Cameras marked `inUI` are left out here; `drawItem` draws them when it reaches their place
    // in the UI.
    for (const engine::CameraDraw& camera : snapshot.cameras)
        if (!camera.inUI) drawWorld(camera, std::nullopt);

    // The UI over everything, in reference units.
    auto beginUI = [&] {
        glViewport(fit_.viewportX(), fit_.viewportY(), fit_.viewportWidth(), fit_.viewportHeight());
        glUseProgram(g.uiProgram);
        glUniform2f(g.uiReference, g.settings.reference.x, g.settings.reference.y);
        glBindVertexArray(g.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    };
    beginUI();
    // Draws one UI item. `screenUnits` tells whether its rectangles need scaling by `unit`, as the
    // snapshot's do, or are already in reference units, as the overlay's are.
    auto drawItem = [&](const engine::UIDraw& item, bool screenUnits) {
        if (item.kind == engine::UIDraw::Kind::Camera) {
            // A camera shown among the UI draws its world here, over what the UI drew so far.
            for (const engine::CameraDraw& camera : snapshot.cameras) {
                if (!camera.inUI || camera.path != item.camera) continue;
                // The clip goes in unscaled, because `drawWorld` multiplies it by `unit` itself.
                // The first camera with the matching path is used.
                drawWorld(camera, item.clip);
                break;
            }
            beginUI();
            return;
        }
        const engine::Vec2 k = screenUnits ? unit : engine::Vec2{1, 1};
        const engine::ScreenRect r{{item.rect.min.x * k.x, item.rect.min.y * k.y},
                                   {item.rect.size.x * k.x, item.rect.size.y * k.y}};
        // The scissor box is set for each item, to the whole fitted area when it has no clip;
        // otherwise the clip of the item before would still apply.
        int sx = fit_.viewportX(), sy = fit_.viewportY(), sw = fit_.viewportWidth(), sh = fit_.viewportHeight();
        if (item.clip) {
            const engine::ScreenRect c{{item.clip->min.x * k.x, item.clip->min.y * k.y},
                                       {item.clip->size.x * k.x, item.clip->size.y * k.y}};
            fit_.ReferenceToViewport(c, sx, sy, sw, sh);
        }
        glScissor(sx, sy, sw, sh);
        const engine::Color c = item.color;
        if (item.kind == engine::UIDraw::Kind::Text) {
            if (item.text.empty()) return;
            const float scale = fit_.scale();
            // The cache key: everything the label's pixels depend on.
            g.key.clear();
            g.key.append(item.text);
            // The box size enters the key only where it shapes the text, for wrapping or fitting,
            // so resizing the box of any other label reuses its texture. Alpha is left out as
            // well: it is applied as a tint, so a fading label needs just one texture.
            const bool fit = item.minFontSize > 0;
            const std::array<float, 10> parts{c.r,
                                              c.g,
                                              c.b,
                                              item.fontSize,
                                              item.wrap ? r.size.x : 0.0f,
                                              scale,
                                              static_cast<float>(item.alignment),
                                              item.minFontSize,
                                              fit ? r.size.x : 0.0f,
                                              fit ? r.size.y : 0.0f};
            // The numbers are appended as raw bytes of fixed length, so they can't be confused
            // with the text in front of them. The lookup compares exact bits: even a tiny change
            // of size or scale makes a new entry.
            g.key.append(reinterpret_cast<const char*>(parts.data()), sizeof(parts));
            auto it = g.texts.find(g.key);
            if (it == g.texts.end()) {
                const float wrapWidth = item.wrap ? r.size.x : 0.0f;
                const float size =
                    fit ? g.text.FitSize(item.text, item.fontSize, item.minFontSize, wrapWidth, r.size, scale)
                        : item.fontSize;
                // Rendered with alpha 1, since the item's own alpha comes in through the tint at
                // drawing time.
                const TextImage image = g.text.Render(item.text, engine::Color{c.r, c.g, c.b, 1}, size, wrapWidth,
                                                      item.alignment, scale);
                GpuText entry;
                if (image.width > 0) entry.id = Upload(image.width, image.height, image.rgba.data(), true);
                entry.width = image.width;
                entry.height = image.height;
                it = g.texts.emplace(g.key, entry).first;
            }
            it->second.lastUsed = g.frame;
            if (!it->second.id) return;
            // Converts the image's pixels back to reference units: 300 pixels at a scale of 1.5
            // cover 200 units, so each texel lands on one window pixel.
            const engine::Vec2 size{static_cast<float>(it->second.width) / scale,
                                    static_cast<float>(it->second.height) / scale};
            engine::Vec2 at = AlignBlock(item.alignment, r.min, r.size, size);
            // Whole window pixels keep the glyphs sharp.
            at.x = std::round(at.x * scale) / scale;
            // At a scale of 1.5, y = 10.5 is pixel 15.75; it rounds to 16 and goes back to about
            // 10.67 units.
            at.y = std::round(at.y * scale) / scale;
            glBindTexture(GL_TEXTURE_2D, it->second.id);
            glUniform1i(g.uiTextured, 1);
            glUniform1i(g.uiGreyed, 0);
            glUniform4f(g.uiTint, 1, 1, 1, c.a);
            UiQuad(at.x, at.y, at.x + size.x, at.y + size.y, 0, 0, 1, 1);
            return;
        }
        // Items that are not images, and images whose texture isn't there yet, are filled with the
        // plain tint colour.
        const GpuTexture* texture =
            item.kind == engine::UIDraw::Kind::Image ? g.FindTexture(textures_, item.sprite) : nullptr;
        glUniform1i(g.uiTextured, texture ? 1 : 0);
        glUniform1i(g.uiGreyed, item.greyed ? 1 : 0);
        if (texture) glBindTexture(GL_TEXTURE_2D, texture->id);
        glUniform4f(g.uiTint, c.r, c.g, c.b, c.a);
        // A partly filled image shows its left part (a bar filling from the left).
        const float fill = std::clamp(item.fillAmount, 0.0f, 1.0f);
        if (fill <= 0) return;
        UiQuad(r.min.x, r.min.y, r.min.x + r.size.x * fill, r.min.y + r.size.y, 0, 0, fill, 1);
    };
    for (const engine::UIDraw& item : snapshot.ui)
        drawItem(item, true);
    for (const engine::UIDraw& item : overlay)
        drawItem(item, false);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);

    // Labels and pictures unused for five seconds give their memory back.
    if (g.frame % 300 == 0) {
        Evict(g.texts, g.frame - 300);
        Evict(g.textures, g.frame - 300);
    }
}

// Ignores sizes that aren't positive, because `Draw` divides by them. A new reference changes the
// layout from the next `Draw`, which recomputes `fit_`.
void GlRenderer::SetReference(engine::Vec2 reference) {
    if (reference.x > 0 && reference.y > 0) impl_->settings.reference = reference;
}

engine::Vec2 GlRenderer::reference() const {
    return impl_->settings.reference;
}

// Returns the window's pixels as RGBA, top row first, or an empty vector when a dimension is zero
// or negative. Call it after `Draw` and before the buffers are swapped, since a swap leaves the
// back buffer's contents undefined.
std::vector<std::uint8_t> GlRenderer::ReadPixels(int windowWidth, int windowHeight) const {
    const std::size_t row = static_cast<std::size_t>(std::max(0, windowWidth)) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(std::max(0, windowHeight)));
    if (bottomUp.empty()) return bottomUp;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // GL delivers the bottom row first, so the rows are copied in reverse order: with 720 rows,
    // output row 0 comes from row 719.
    for (int y = 0; y < windowHeight; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (windowHeight - 1 - y)), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row * y));
    return topDown;
}

}  // namespace desktop
