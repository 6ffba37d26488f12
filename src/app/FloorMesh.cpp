#include "app/FloorMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

constexpr float kSame = 1e-4f;  // breakpoints closer than this are one

Vec3 Apply(const glm::mat4& m, const Vec3& p) { return Vec3(m * glm::vec4(p, 1)); }

// Where quads along one axis of a top face end: its edges, every tile's edge and grout,
// the pools' squares, and no gap longer than the step. Every cut costs the rasteriser
// triangles to set up and blocks of pixels split between two of them, so there are no more
// than the pattern needs.
std::vector<float> Breaks(float lo, float hi) {
  std::vector<float> v{lo, hi};
  auto add = [&](float x) {
    if (x > lo + kSame && x < hi - kSame) v.push_back(x);
  };
  const float tile = FloorMesh::kTile, pool = FloorMesh::kPoolCell;
  for (float k = std::floor(lo / tile); k <= std::ceil(hi / tile); ++k) {
    add(k * tile);
    add(k * tile + FloorMesh::kGrout);
  }
  for (float k = std::floor(lo / pool); k <= std::ceil(hi / pool); ++k) add(k * pool);
  std::sort(v.begin(), v.end());
  std::vector<float> out;
  for (float x : v) {
    if (!out.empty() && x - out.back() < kSame) continue;
    if (!out.empty()) {
      int n = int(std::ceil((x - out.back()) / FloorMesh::kStep - kSame));
      float from = out.back();
      for (int i = 1; i < n; ++i) out.push_back(from + (x - from) * float(i) / float(n));
    }
    out.push_back(x);
  }
  return out;
}

float Fract(float x) { return x - std::floor(x); }

// The tile pattern's factor on the lit colour at (x, z): a dark checker, brighter grout.
float Pattern(float x, float z) {
  float cx = x / FloorMesh::kTile, cz = z / FloorMesh::kTile;
  float line = FloorMesh::kGrout / FloorMesh::kTile;
  bool grout = Fract(cx) < line || Fract(cz) < line;
  float sum = std::floor(cx) + std::floor(cz);
  bool checker = sum - 2 * std::floor(sum / 2) > 0.5f;
  return (grout ? 1.5f : 1.f) * (checker ? 1.f : 0.82f) * 0.62f;
}

}  // namespace

bool FloorMesh::Fits(const glm::mat4& model) {
  if (std::fabs(model[0][3]) + std::fabs(model[1][3]) + std::fabs(model[2][3]) > kSame) return false;
  for (int c = 0; c < 3; ++c) {
    Vec3 col(model[c]);
    float len = glm::length(col);
    if (len < 1e-6f) return false;
    int along = 0;
    for (int i = 0; i < 3; ++i) along += std::fabs(col[i]) > len * 1e-4f;
    if (along != 1) return false;
  }
  return true;
}

Vec3 FloorMesh::Lit(const Color& color, const Vec3& n) {
  // The lit shader's light, per vertex as it works it out there (kept in step with it).
  const Vec3 toLight = -glm::normalize(Vec3(-0.4f, -1.0f, -0.3f));
  float diffuse = std::max(glm::dot(n, toLight), 0.f);
  float hemi = 0.5f + 0.5f * n.y;
  Vec3 light = glm::mix(Vec3(0.30f, 0.26f, 0.34f), Vec3(0.55f, 0.55f, 0.62f), hemi) + 0.75f * diffuse;
  return Vec3(color.r, color.g, color.b) * light;
}

Vec3 FloorMesh::Pool(float x, float z) {
  Vec2 lc(x / kPoolCell, z / kPoolCell), id(std::floor(lc.x), std::floor(lc.y));
  float h = Fract((id.x * 0.37f + id.y * 0.61f) * 1.7f);
  Vec2 q(Fract(lc.x) - 0.5f, Fract(lc.y) - 0.5f);
  float pool = std::max(0.f, 1.f - 4.f * glm::dot(q, q));
  Vec3 hue = glm::mix(Vec3(1.0f, 0.18f, 0.82f), Vec3(0.12f, 0.85f, 1.0f), h);
  return hue * (pool * pool * 0.17f);
}

Vec3 FloorMesh::TopColor(const Vec3& lit, float x, float z) { return lit * Pattern(x, z) + Pool(x, z); }

void FloorMesh::Top(float x0, float x1, float z0, float z1, float y, const Vec3& n, const Color& color, size_t face,
                    std::vector<Quad>& out) const {
  Vec3 lit = Lit(color, n);
  std::vector<float> xs = Breaks(x0, x1), zs = Breaks(z0, z1);
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t j = 0; j + 1 < zs.size(); ++j) {
      // The pattern is flat over a quad (the cuts follow its edges); the pools vary.
      float pattern = Pattern((xs[i] + xs[i + 1]) * 0.5f, (zs[j] + zs[j + 1]) * 0.5f);
      Quad q;
      q.n = n;
      q.face = face;
      const float px[4] = {xs[i], xs[i + 1], xs[i + 1], xs[i]}, pz[4] = {zs[j], zs[j], zs[j + 1], zs[j + 1]};
      for (int k = 0; k < 4; ++k) {
        q.p[k] = Vec3(px[k], y, pz[k]);
        q.c[k] = lit * pattern + Pool(px[k], pz[k]);
      }
      out.push_back(q);
    }
}

void FloorMesh::Face(const glm::mat4& model, const Vec3& local, const Color& color, std::vector<Quad>& out) {
  // The unit box's face of normal `local`, spanned by a and b as the instanced box has it.
  Vec3 a = std::fabs(local.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  Vec3 b = glm::cross(local, a);
  Vec3 n = glm::normalize(glm::mat3(model) * local);
  Vec3 corner = Apply(model, local * 0.5f - a * 0.5f - b * 0.5f);
  Vec3 da = glm::mat3(model) * a, db = glm::mat3(model) * b;
  size_t face = _sides.size();
  _sides.push_back({corner, da, db});
  if (n.y > 0.9f) {
    Vec3 lo = glm::min(corner, corner + da + db), hi = glm::max(corner, corner + da + db);
    Top(lo.x, hi.x, lo.z, hi.z, corner.y, n, color, face, out);
    return;
  }
  // Sides in squares of at most a step, for the per-vertex vignette; the underside, which
  // the view never sees, in one.
  int na = n.y < -0.9f ? 1 : std::max(1, int(std::ceil(glm::length(da) / kStep - kSame)));
  int nb = n.y < -0.9f ? 1 : std::max(1, int(std::ceil(glm::length(db) / kStep - kSame)));
  Vec3 lit = Lit(color, n);
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j) {
      Quad q;
      q.n = n;
      q.face = face;
      const float s[4] = {float(i), float(i + 1), float(i + 1), float(i)}, t[4] = {float(j), float(j), float(j + 1), float(j + 1)};
      for (int k = 0; k < 4; ++k) {
        q.p[k] = corner + da * (s[k] / float(na)) + db * (t[k] / float(nb));
        q.c[k] = lit;
      }
      out.push_back(q);
    }
}

void FloorMesh::Build(const glm::mat4& model, const Color& color) {
  _vertices.clear();
  _indices.clear();
  _chunks.clear();
  _sides.clear();
  std::vector<Quad> quads;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) Face(model, n, color, quads);
  // Quads by culling square, so each square is one run of indices.
  std::map<std::pair<int, int>, std::vector<size_t>> squares;
  for (size_t i = 0; i < quads.size(); ++i) {
    Vec3 c = (quads[i].p[0] + quads[i].p[2]) * 0.5f;
    squares[{int(std::floor(c.x / kChunk)), int(std::floor(c.z / kChunk))}].push_back(i);
  }
  for (const auto& [key, list] : squares) {
    Chunk chunk;
    chunk.first = unsigned(_indices.size());
    chunk.lo = chunk.hi = quads[list.front()].p[0];
    for (size_t qi : list) {
      Quad q = quads[qi];
      // Outer faces wind as the instanced shapes' do: (p1 - p0) x (p3 - p0) along the normal.
      if (glm::dot(glm::cross(q.p[1] - q.p[0], q.p[3] - q.p[0]), q.n) < 0) {
        std::swap(q.p[1], q.p[3]);
        std::swap(q.c[1], q.c[3]);
      }
      unsigned base = unsigned(_vertices.size());
      for (int k = 0; k < 4; ++k) {
        chunk.lo = glm::min(chunk.lo, q.p[k]);
        chunk.hi = glm::max(chunk.hi, q.p[k]);
        Vertex v{{q.p[k].x, q.p[k].y, q.p[k].z}, {q.n.x, q.n.y, q.n.z}, {q.c[k].x, q.c[k].y, q.c[k].z}, {}, {}};
        // Where the vertex sits on its face, and so in which of the face's two triangles
        // (corners 0, 1, 2 below the diagonal from corner 0 to 2, corners 0, 2, 3 above).
        const Side& f = _sides[q.face];
        Vec3 d = q.p[k] - f.corner;
        float s = std::clamp(glm::dot(d, f.ds) / glm::dot(f.ds, f.ds), 0.f, 1.f);
        float t = std::clamp(glm::dot(d, f.dt) / glm::dot(f.dt, f.dt), 0.f, 1.f);
        const float w[4] = {s >= t ? 1 - s : 1 - t, s >= t ? s - t : 0, s >= t ? t : s, s >= t ? 0 : t - s};
        const Vec3 corners[4] = {f.corner, f.corner + f.ds, f.corner + f.ds + f.dt, f.corner + f.dt};
        for (int c = 0; c < 4; ++c) {
          v.weights[c] = w[c];
          for (int i = 0; i < 3; ++i) v.corners[c * 3 + i] = corners[c][i];
        }
        _vertices.push_back(v);
      }
      _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    chunk.count = unsigned(_indices.size()) - chunk.first;
    _chunks.push_back(chunk);
  }
}
