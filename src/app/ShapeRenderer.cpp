#include "app/ShapeRenderer.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "app/Gl.h"
#include "app/ShaderProgram.h"

namespace {

// One program per surface (MODE: 0 lit, 1 floor tiles, 2 glow, 3 dance floor). The software
// rasteriser pays for every instruction of a fragment shader on every pixel, and far less
// for a vertex: light (and, on shapes, the vignette) is worked out per vertex (the shapes
// are faceted or finely lathed, so it reads the same), and each fragment shader stays short
// and straight. A finely gridded floor would cost more in triangles than it saves in pixels.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec2 iPattern;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uCameraPos;
out vec4 vColor;
#if MODE == 1 || MODE == 3
out vec2 vFloor;  // world x, z: the tile pattern's coordinates
out float vTop;   // 1 on upward faces, which carry the pattern
#endif
#if MODE == 1
out float vRim;
#endif
void main() {
  vec4 world = iModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(iModel) * aNormal);
  gl_Position = uViewProj * world;
#if MODE == 2
  // Glow: neon and screens are their own light.
  vColor = vec4(iColor.rgb * 1.15 + 0.08, iColor.a);
#else
  vColor = iColor;
#endif
#if MODE == 1 || MODE == 3
  vFloor = world.xz;
  vTop = step(0.9, n.y);
#endif
#if MODE == 0 || MODE == 1
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // Sky-ground hemisphere ambient keeps shapes readable from every side.
  float hemi = 0.5 + 0.5 * n.y;
  vec3 light = mix(vec3(0.30, 0.26, 0.34), vec3(0.55, 0.55, 0.62), hemi) + 0.75 * diffuse;
  vec3 v = normalize(uCameraPos - world.xyz);
  float edge = 1.0 - max(dot(n, v), 0.0);
  float rim = edge * edge * edge * 0.25;
#endif
#if MODE == 0
  // A soft vignette keeps the eye on the middle of the club, where the player is: per
  // vertex here, as the floor around the shapes has it per pixel.
  vec2 uv = gl_Position.w > 1e-4 ? clamp(gl_Position.xy / gl_Position.w, -1.0, 1.0) * 0.5 : vec2(0.5);
  vColor = vec4((iColor.rgb * light + rim) * (1.0 - 0.45 * dot(uv, uv)), iColor.a);
#elif MODE == 1
  vColor = vec4(iColor.rgb * light, iColor.a);  // the tile pattern scales it per pixel
  vRim = rim;
#endif
}
)";

const char* kFragment = R"(
in vec4 vColor;
#if MODE == 1 || MODE == 3
in vec2 vFloor;
in float vTop;
#endif
#if MODE == 1
in float vRim;
#endif
uniform vec2 uViewport;
uniform float uTime;
out vec4 oColor;
void main() {
#if MODE == 2
  oColor = vColor;
  return;
#endif
#if MODE == 3
  // A dance floor: tiles that light up in turns in the floor's colour and its neighbours.
  vec2 cell = floor(vFloor);
  float k = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
  float on = step(0.55, fract(k + uTime * 0.7)) * vTop;
  vec3 hue = 0.5 + 0.5 * cos(6.2831 * (k + vec3(0.0, 0.33, 0.67)));
  vec2 g = fract(vFloor);
  float grout = step(0.05, g.x) * step(0.05, g.y) * step(g.x, 0.95) * step(g.y, 0.95);
  oColor = vec4(mix(vColor.rgb * 0.35, mix(vColor.rgb, hue, 0.5) * 1.2, on) * mix(0.4, 1.0, grout), vColor.a);
  return;
#endif
#if MODE == 0
  oColor = vColor;
#endif
#if MODE == 1
  // Floor tiles: a dark checker with thin lit grout, so walking reads even when the
  // camera follows the player, and everything standing on it stands out.
  vec2 cell = vFloor / 2.0;
  vec2 f = fract(cell);
  float checker = mod(floor(cell.x) + floor(cell.y), 2.0);
  float grout = step(0.025, f.x) * step(0.025, f.y);
  vec3 c = vColor.rgb * mix(1.0, mix(1.5, 1.0, grout) * mix(0.82, 1.0, checker) * 0.62, vTop) + vRim;
  // Pools of coloured light, one per cell of the floor (painted here rather than blended
  // on top, which would cost the rasteriser a second pass over the floor).
  vec2 lc = vFloor / 8.5;
  vec2 id = floor(lc);
  float h = fract((id.x * 0.37 + id.y * 0.61) * 1.7);
  vec2 q = fract(lc) - 0.5;
  float pool = max(0.0, 1.0 - 4.0 * dot(q, q));
  vec3 hue = mix(vec3(1.0, 0.18, 0.82), vec3(0.12, 0.85, 1.0), h);
  c += hue * (pool * pool * 0.17 * vTop);
#endif
#if MODE == 1
  // A soft vignette keeps the eye on the middle of the club, where the player is.
  vec2 uv = gl_FragCoord.xy / uViewport - 0.5;
  c *= 1.0 - 0.45 * dot(uv, uv);
  oColor = vec4(c, vColor.a);
#endif
}
)";

// The tiled floors: their mesh carries the pattern and the light (FloorMesh); here only
// what depends on the view, per vertex: the rim light (spread from the face's corners, as
// the instanced box's vertices had it) and the vignette.
const char* kFloorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec4 aWeights;
layout(location = 4) in vec3 aCorner0;
layout(location = 5) in vec3 aCorner1;
layout(location = 6) in vec3 aCorner2;
layout(location = 7) in vec3 aCorner3;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
out vec3 vColor;
float Rim(vec3 p) {
  float edge = 1.0 - max(dot(aNormal, normalize(uCameraPos - p)), 0.0);
  return edge * edge * edge * 0.25;
}
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  float rim = dot(aWeights, vec4(Rim(aCorner0), Rim(aCorner1), Rim(aCorner2), Rim(aCorner3)));
  // Vertices just off the screen keep their true place, so the vignette interpolates
  // evenly up to the edges.
  vec2 uv = gl_Position.w > 1e-4 ? clamp(gl_Position.xy / gl_Position.w, -2.0, 2.0) * 0.5 : vec2(0.5);
  vColor = (aColor + rim) * (1.0 - 0.45 * dot(uv, uv));
}
)";

const char* kFloorFragment = R"(#version 330 core
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec2 iKind;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec4 vColor;
out vec2 vKind;
void main() {
#if MODE == 3
  // A light pool fades to nothing well before its rim: the disc stops where the light
  // does, so the blend touches half the pixels.
  vec3 p = aPos * 0.75;
#else
  vec3 p = aPos;
#endif
  vLocal = p.xz;
  vColor = iColor;
  vKind = iKind;
  gl_Position = uViewProj * (iModel * vec4(p, 1.0));
}
)";

// Decals, one program per kind (MODE: 0 blob shadow, 1 ring with inner radius vKind.y,
// 2 progress ring filled to vKind.y clockwise from the far side, 3 light pool).
const char* kShadowFragment = R"(
in vec2 vLocal;
in vec4 vColor;
in vec2 vKind;
out vec4 oColor;
void main() {
  float d = length(vLocal);
#if MODE == 0
  float a = smoothstep(1.0, 0.2, d);
#elif MODE == 3
  float a = 1.0 - smoothstep(0.0, 1.0, d);
  a *= a;
#else
  float inner = MODE == 1 ? vKind.y : 0.78;
  float a = smoothstep(inner - 0.04, inner, d) * smoothstep(1.0, 0.95, d);
#if MODE == 2
  float turn = fract(atan(vLocal.x, vLocal.y) / 6.2831853 + 1.0);
  a *= turn <= vKind.y ? 1.0 : 0.22;
#endif
#endif
  oColor = vec4(vColor.rgb, vColor.a * a);
}
)";

const char* kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
void main() {
  vLocal = aCorner;
  vColor = iColor;
  vec3 world = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * iPosSize.w);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kBillboardFragment = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
out vec4 oColor;
void main() {
  float d = length(vLocal);
  if (d > 1.0) discard;
  // A bright core fading to the rim reads as a glowing spark at any size.
  float a = smoothstep(1.0, 0.35, d);
  oColor = vec4(mix(vColor.rgb, vec3(1.0), 0.35 * (1.0 - d)), vColor.a * a);
}
)";

unsigned Link(const char* vs, const char* fs, int mode = -1, bool vertexMode = false) {
  std::string header = "#version 330 core\n#define MODE " + std::to_string(mode) + "\n";
  std::string frag = mode >= 0 ? header + fs : fs, vert = vertexMode ? header + vs : vs;
  return ShaderProgram::Link(vert.c_str(), frag.c_str());
}

void Push(std::vector<float>& v, const Vec3& p, const Vec3& n) {
  v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// Unit shapes: box of size 1, cylinder and capsule of diameter 1 and height 1, sphere of diameter 1.
void BoxMesh(std::vector<float>& v, std::vector<unsigned>& idx) {
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    Vec3 a = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 b = glm::cross(n, a);
    unsigned base = unsigned(v.size() / 6);
    for (int i = 0; i < 4; ++i) {
      float s = (i == 0 || i == 3) ? -0.5f : 0.5f, t = (i < 2) ? -0.5f : 0.5f;
      Push(v, n * 0.5f + a * s + b * t, n);
    }
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

void LatheMesh(std::vector<float>& v, std::vector<unsigned>& idx, bool capsule, bool sphere, int detail) {
  // Round enough for what is big on the screen; small things get fewer facets, as software
  // GL pays per vertex and per triangle.
  const int seg[] = {14, 8, 6}, ring[] = {8, 4, 2};
  const int around = seg[detail], rings = ring[detail];
  // Profile: (radius, y, normal) from bottom to top.
  struct P {
    float r, y;
    Vec2 n;
  };
  std::vector<P> prof;
  if (sphere || capsule) {
    for (int i = 0; i <= rings; ++i) {
      float a = -1.5707963f + 3.1415926f * float(i) / rings;
      float r = std::cos(a) * 0.5f, y = std::sin(a) * 0.5f;
      if (capsule) {
        // A pill of unit height: half-height caps above and below a straight middle.
        y = y * 0.5f + (i * 2 < rings ? -0.25f : 0.25f);
        if (i * 2 == rings) prof.push_back({r, -0.25f, Vec2(1, 0)});
      }
      prof.push_back({r, y, Vec2(std::cos(a), std::sin(a))});
    }
  } else {
    prof = {{0, -0.5f, {0, -1}}, {0.5f, -0.5f, {0, -1}}, {0.5f, -0.5f, {1, 0}},
            {0.5f, 0.5f, {1, 0}}, {0.5f, 0.5f, {0, 1}},  {0, 0.5f, {0, 1}}};
  }
  for (size_t i = 0; i < prof.size(); ++i)
    for (int s = 0; s <= around; ++s) {
      float a = 6.2831853f * float(s) / around;
      float c = std::cos(a), sn = std::sin(a);
      Push(v, Vec3(prof[i].r * c, prof[i].y, prof[i].r * sn), glm::normalize(Vec3(prof[i].n.x * c, prof[i].n.y, prof[i].n.x * sn) + Vec3(1e-6f)));
    }
  // Triangles only where there is area: a pole gets a fan, a crease (the same ring again
  // with a new normal) none. The rasteriser sets up every triangle it is given, empty or not.
  for (unsigned i = 0; i + 1 < prof.size(); ++i) {
    bool poleA = prof[i].r < 1e-4f, poleB = prof[i + 1].r < 1e-4f;
    bool crease = std::fabs(prof[i].r - prof[i + 1].r) < 1e-5f && std::fabs(prof[i].y - prof[i + 1].y) < 1e-5f;
    if (crease || (poleA && poleB)) continue;
    for (unsigned s = 0; s < unsigned(around); ++s) {
      unsigned a = i * (around + 1) + s, b = a + around + 1;
      if (!poleA) idx.insert(idx.end(), {a, b, a + 1});
      if (!poleB) idx.insert(idx.end(), {a + 1, b, b + 1});
    }
  }
}

}  // namespace

void ShapeRenderer::Upload(Mesh& m, const std::vector<float>& verts, const std::vector<unsigned>& idx) {
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
  m.indexCount = int(idx.size());
  glGenBuffers(1, &m.instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(2 + i);
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(sizeof(float) * 4 * i));
    glVertexAttribDivisor(2 + i, 1);
  }
  glEnableVertexAttribArray(6);
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(sizeof(float) * 16));
  glVertexAttribDivisor(6, 1);
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(sizeof(float) * 20));
  glVertexAttribDivisor(7, 1);
  glBindVertexArray(0);
}

void ShapeRenderer::BuildMesh(Shape s, int detail) {
  std::vector<float> v;
  std::vector<unsigned> idx;
  switch (s) {
    case Shape::Box: BoxMesh(v, idx); break;
    case Shape::Cylinder: LatheMesh(v, idx, false, false, detail); break;
    case Shape::Sphere: LatheMesh(v, idx, false, true, detail); break;
    case Shape::Capsule: LatheMesh(v, idx, true, false, detail); break;
    default: break;
  }
  Upload(_meshes[int(s) * kDetails + detail], v, idx);
}

bool ShapeRenderer::Init() {
  for (int i = 0; i < kSurfaces; ++i) {
    _programs[i] = Link(kVertex, kFragment, i, true);
    _decalPrograms[i] = Link(kShadowVertex, kShadowFragment, i, true);
    if (!_programs[i] || !_decalPrograms[i]) return false;
  }
  for (int i = 0; i < int(Shape::Count); ++i) {
    for (int d = 0; d < kDetails; ++d) BuildMesh(Shape(i), d);
  }
  std::vector<float> v;
  std::vector<unsigned> idx;
  const int seg = 24;
  Push(v, Vec3(0), Vec3(0, 1, 0));
  for (int s = 0; s <= seg; ++s) {
    float a = 6.2831853f * float(s) / seg;
    Push(v, Vec3(std::cos(a), 0, std::sin(a)), Vec3(0, 1, 0));
  }
  for (unsigned s = 1; s <= unsigned(seg); ++s) idx.insert(idx.end(), {0u, s + 1, s});
  Upload(_disc, v, idx);

  _billboardProgram = Link(kBillboardVertex, kBillboardFragment);
  _floorProgram = Link(kFloorVertex, kFloorFragment);
  if (!_billboardProgram || !_floorProgram) return false;
  const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &_quadVao);
  glBindVertexArray(_quadVao);
  glGenBuffers(1, &_quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenBuffers(1, &_quadInstanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, _quadInstanceVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);
  return true;
}

void ShapeRenderer::Shutdown() {
  auto drop = [](Mesh& m) {
    if (!m.vao) return;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteBuffers(1, &m.instanceVbo);
    m = {};
  };
  for (auto& m : _meshes) drop(m);
  drop(_disc);
  if (_quadVao) {
    glDeleteVertexArrays(1, &_quadVao);
    glDeleteBuffers(1, &_quadVbo);
    glDeleteBuffers(1, &_quadInstanceVbo);
    _quadVao = _quadVbo = _quadInstanceVbo = 0;
  }
  for (int i = 0; i < kSurfaces; ++i) {
    if (_programs[i]) glDeleteProgram(_programs[i]);
    if (_decalPrograms[i]) glDeleteProgram(_decalPrograms[i]);
    _programs[i] = _decalPrograms[i] = 0;
  }
  if (_billboardProgram) glDeleteProgram(_billboardProgram);
  if (_floorProgram) glDeleteProgram(_floorProgram);
  _billboardProgram = _floorProgram = 0;
  for (FloorPiece& f : _floorPieces) DropFloor(f);
  _floorPieces.clear();
}

void ShapeRenderer::Begin(const glm::mat4& view, const glm::mat4& proj, const Vec3& cameraPos) {
  _view = view;
  _proj = proj;
  _cameraPos = cameraPos;
  for (auto& set : _queues)
    for (auto& q : set) q.clear();
  for (auto& q : _ghosts) q.clear();
  for (auto& q : _decals) q.clear();
  _floors.clear();
  _billboards.clear();
  _drawCalls = _instanceCount = _culled = 0;
  int viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  _pixelsPerUnit = proj[1][1] * 0.5f * float(std::max(1, viewport[3]));  // at one unit from the eye
  // Gribb-Hartmann: the frustum's planes from the rows of view-projection.
  glm::mat4 t = glm::transpose(proj * view);
  _planes[0] = t[3] + t[0];
  _planes[1] = t[3] - t[0];
  _planes[2] = t[3] + t[1];
  _planes[3] = t[3] - t[1];
  _planes[4] = t[3] + t[2];
  _planes[5] = t[3] - t[2];
  for (glm::vec4& p : _planes) p /= std::max(1e-6f, glm::length(Vec3(p)));
  // The floors go to the rasteriser before the scene is walked, as the last frame had them:
  // they seldom change, and its threads fill them while this thread walks the scene and
  // transforms the shapes. End draws them again in the rare frame they changed.
  DrawFloors(proj * view);
  glFlush();
}

bool ShapeRenderer::Visible(const glm::mat4& model) const {
  // Bounding sphere of the unit shape against the view's planes.
  Vec3 c(model[3]);
  float r = 0.87f * std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  for (const glm::vec4& p : _planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

void ShapeRenderer::Add(Shape shape, const glm::mat4& model, const Color& color, bool tiled) {
  Add(shape, model, color, tiled ? Surface::Tiled : Surface::Lit);
}

void ShapeRenderer::Add(Shape shape, const glm::mat4& model, const Color& color, Surface surface) {
  if (surface == Surface::Tiled && shape == Shape::Box && color.a >= 0.99f && FloorMesh::Fits(model)) {
    // Kept whole: its mesh is culled by chunks, and stays built while the floor stays put.
    FloorKey key;
    const float* m = glm::value_ptr(model);
    std::copy(m, m + 16, key.v);
    key.v[16] = color.r, key.v[17] = color.g, key.v[18] = color.b, key.v[19] = color.a;
    _floors.push_back(key);
    return;
  }
  if (!Visible(model)) {
    ++_culled;
    return;
  }
  Instance in;
  in.pattern = float(int(surface));
  in.param = 0;
  const float* m = glm::value_ptr(model);
  for (int i = 0; i < 16; ++i) in.model[i] = m[i];
  in.color[0] = color.r;
  in.color[1] = color.g;
  in.color[2] = color.b;
  in.color[3] = color.a;
  if (color.a < 0.99f) {
    _ghosts[int(shape)].push_back(in);
    return;
  }
  float extent = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  // Full detail only where a shape is big on the screen: a limb or a glass at phone size
  // looks the same with fewer facets, and the rasteriser pays per triangle.
  float pixels = extent * _pixelsPerUnit / std::max(0.1f, glm::distance(Vec3(model[3]), _cameraPos));
  // A box is the same at every size.
  int detail = shape == Shape::Box ? 0 : pixels >= kFinePixels ? 0 : pixels >= kTinyPixels ? 1 : 2;
  _queues[int(surface)][int(shape) * kDetails + detail].push_back(in);
}

void ShapeRenderer::AddShadow(const Vec3& pos, float radius) {
  AddDecal(Decal::Shadow, pos, radius, Color{0, 0, 0, 0.35f});
}

void ShapeRenderer::AddDecal(Decal kind, const Vec3& pos, float radius, const Color& color, float param) {
  Instance in{};
  in.model[0] = radius;
  in.model[5] = 1;
  in.model[10] = radius;
  in.model[12] = pos.x;
  in.model[13] = pos.y + 0.01f;
  in.model[14] = pos.z;
  in.model[15] = 1;
  in.color[0] = color.r;
  in.color[1] = color.g;
  in.color[2] = color.b;
  in.color[3] = color.a;
  in.pattern = float(int(kind));
  in.param = param;
  _decals[int(kind)].push_back(in);
}

void ShapeRenderer::AddBillboard(const Vec3& pos, float size, const Color& color) {
  _billboards.insert(_billboards.end(), {pos.x, pos.y, pos.z, size, color.r, color.g, color.b, color.a});
}

void ShapeRenderer::End() {
  glm::mat4 vp = _proj * _view;
  auto draw = [&](Mesh& mesh, std::vector<Instance>& list) {
    if (list.empty()) return;
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Instance)), list.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(list.size()));
    ++_drawCalls;
    _instanceCount += int(list.size());
  };
  glEnable(GL_DEPTH_TEST);
  int viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  Vec3 light = glm::normalize(Vec3(-0.4f, -1.0f, -0.3f));
  auto use = [&](unsigned program) {
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3f(glGetUniformLocation(program, "uLightDir"), light.x, light.y, light.z);
    glUniform3f(glGetUniformLocation(program, "uCameraPos"), _cameraPos.x, _cameraPos.y, _cameraPos.z);
    glUniform2f(glGetUniformLocation(program, "uViewport"), float(std::max(1, viewport[2])), float(std::max(1, viewport[3])));
    glUniform1f(glGetUniformLocation(program, "uTime"), _time);
  };
  // Closed shapes show only their outer faces: culling the far side halves what the
  // rasteriser fills. The view mirrors the left-handed world, so outer faces wind clockwise.
  auto cull = [](bool on) {
    if (!on) {
      glDisable(GL_CULL_FACE);
      return;
    }
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
  };
  // The floors first (Begin sent them), so the rasteriser's threads fill them while this
  // thread works on. Drawing them after the shapes would spare their hidden pixels but keep
  // the threads idle meanwhile, which costs more. When the floors changed since the last
  // frame, what Begin drew is cleared away (to the caller's clear colour, still set) and
  // the new ones are drawn.
  if (FloorsChanged()) {
    SyncFloors();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawFloors(vp);
    glFlush();
  }
  cull(true);
  for (int s = 0; s < kSurfaces; ++s) {
    bool any = false;
    for (auto& q : _queues[s]) any = any || !q.empty();
    if (!any) continue;
    use(_programs[s]);
    for (int i = 0; i < int(Shape::Count) * kDetails; ++i) draw(_meshes[i], _queues[s][i]);
  }
  // Decals over the floor, blended, without depth writes: marks, then light added on top.
  cull(false);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  for (int k : {int(Decal::Shadow), int(Decal::Ring), int(Decal::Progress), int(Decal::Light)}) {
    if (_decals[k].empty()) continue;
    glUseProgram(_decalPrograms[k]);
    glUniformMatrix4fv(glGetUniformLocation(_decalPrograms[k], "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    if (k == int(Decal::Light))
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw(_disc, _decals[k]);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Ghosts: see-through shapes over everything solid, one draw per shape.
  bool anyGhost = false;
  for (auto& g : _ghosts) anyGhost = anyGhost || !g.empty();
  if (anyGhost) {
    cull(true);
    use(_programs[int(Surface::Lit)]);
    for (int i = 0; i < int(Shape::Count); ++i) draw(_meshes[i * kDetails + 1], _ghosts[i]);
    cull(false);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (!_billboards.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(_billboardProgram);
    glUniformMatrix4fv(glGetUniformLocation(_billboardProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    // The view's first two rows are the camera's right and up axes in world space.
    glUniform3f(glGetUniformLocation(_billboardProgram, "uRight"), _view[0][0], _view[1][0], _view[2][0]);
    glUniform3f(glGetUniformLocation(_billboardProgram, "uUp"), _view[0][1], _view[1][1], _view[2][1]);
    glBindVertexArray(_quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, _quadInstanceVbo);
    GLsizei count = GLsizei(_billboards.size() / 8);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_billboards.size() * sizeof(float)), _billboards.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, count);
    ++_drawCalls;
    _instanceCount += int(count);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  // The scene goes to the rasteriser now, while the caller builds the screen's UI.
  glFlush();
  _drawCalls += _floorCalls;
  _instanceCount += _floorsShown;
  _culled += _floorsCulled;
}

bool ShapeRenderer::BoxVisible(const Vec3& lo, const Vec3& hi) const {
  for (const glm::vec4& p : _planes) {
    Vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
    if (glm::dot(Vec3(p), far) + p.w < 0) return false;
  }
  return true;
}

void ShapeRenderer::DropFloor(FloorPiece& f) {
  if (f.vao) {
    glDeleteVertexArrays(1, &f.vao);
    glDeleteBuffers(1, &f.vbo);
    glDeleteBuffers(1, &f.ibo);
  }
  f.vao = f.vbo = f.ibo = 0;
  f.chunks.clear();
}

void ShapeRenderer::BuildFloor(FloorPiece& f, const FloorKey& key) {
  glm::mat4 model = glm::make_mat4(key.v);
  _floorMesh.Build(model, Color{key.v[16], key.v[17], key.v[18], key.v[19]});
  if (!f.vao) {
    glGenVertexArrays(1, &f.vao);
    glGenBuffers(1, &f.vbo);
    glGenBuffers(1, &f.ibo);
    glBindVertexArray(f.vao);
    glBindBuffer(GL_ARRAY_BUFFER, f.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, f.ibo);
    using V = FloorMesh::Vertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, weights)));
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(4 + c);
      glVertexAttribPointer(4 + c, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, corners) + c * 3 * sizeof(float)));
    }
  }
  glBindVertexArray(f.vao);
  glBindBuffer(GL_ARRAY_BUFFER, f.vbo);
  const auto& verts = _floorMesh.vertices();
  const auto& idx = _floorMesh.indices();
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(FloorMesh::Vertex)), verts.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
  f.chunks = _floorMesh.chunks();
  f.key = key;
}

bool ShapeRenderer::FloorsChanged() const {
  if (_floorPieces.size() != _floors.size()) return true;
  for (size_t i = 0; i < _floors.size(); ++i)
    if (!std::equal(std::begin(_floors[i].v), std::end(_floors[i].v), std::begin(_floorPieces[i].key.v))) return true;
  return false;
}

void ShapeRenderer::SyncFloors() {
  // The built pieces follow this frame's floors; only one that changed is made again.
  for (size_t i = 0; i < _floors.size(); ++i) {
    if (i == _floorPieces.size()) _floorPieces.emplace_back();
    FloorPiece& f = _floorPieces[i];
    if (!f.vao || !std::equal(std::begin(f.key.v), std::end(f.key.v), std::begin(_floors[i].v))) BuildFloor(f, _floors[i]);
  }
  while (_floorPieces.size() > _floors.size()) {
    DropFloor(_floorPieces.back());
    _floorPieces.pop_back();
  }
}

void ShapeRenderer::DrawFloors(const glm::mat4& vp) {
  _floorCalls = _floorsShown = _floorsCulled = 0;
  if (_floorPieces.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glUseProgram(_floorProgram);
  glUniformMatrix4fv(glGetUniformLocation(_floorProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
  glUniform3f(glGetUniformLocation(_floorProgram, "uCameraPos"), _cameraPos.x, _cameraPos.y, _cameraPos.z);
  for (FloorPiece& f : _floorPieces) {
    glBindVertexArray(f.vao);
    bool shown = false;
    // Runs of chunks in view, one draw each (a chunk's indices follow the one before).
    for (size_t i = 0; i < f.chunks.size();) {
      if (!BoxVisible(f.chunks[i].lo, f.chunks[i].hi)) {
        ++i;
        continue;
      }
      unsigned first = f.chunks[i].first, count = 0;
      for (; i < f.chunks.size() && BoxVisible(f.chunks[i].lo, f.chunks[i].hi); ++i) count += f.chunks[i].count;
      glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(first) * sizeof(unsigned)));
      ++_floorCalls;
      shown = true;
    }
    if (shown)
      ++_floorsShown;
    else
      ++_floorsCulled;
  }
  glBindVertexArray(0);
}
