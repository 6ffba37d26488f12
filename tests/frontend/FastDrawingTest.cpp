// The cheap paths of the renderer must draw what the slow ones did: the floor's mesh shows
// the tile pattern, grout and pools where the per-pixel shader put them, fills its faces
// without gaps and faces the camera; the UI's flat-colour runs keep ImGui's order and only
// take triangles that sample the white texel.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "app/FloorMesh.h"
#include "app/UiRenderer.h"

namespace {

Vec3 At(const FloorMesh::Vertex& v) { return Vec3(v.pos[0], v.pos[1], v.pos[2]); }
Vec3 ColorOf(const FloorMesh::Vertex& v) { return Vec3(v.color[0], v.color[1], v.color[2]); }

// A floor like the club's: off the origin, not a whole number of tiles or pools.
glm::mat4 ClubFloor() {
  return glm::scale(glm::translate(glm::mat4(1), Vec3(1.3f, -0.1f, 4.7f)), Vec3(23.1f, 0.2f, 31.7f));
}
const Color kFloorColor{0.22f, 0.16f, 0.3f, 1};

// The colour the mesh shows at (x, z) on the top face: its vertex colours interpolated
// over the triangle that holds the point; false when no triangle does.
bool MeshColor(const FloorMesh& mesh, float x, float z, Vec3& out) {
  const auto& v = mesh.vertices();
  const auto& idx = mesh.indices();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const auto &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
    if (a.normal[1] < 0.9f) continue;
    Vec2 pa(a.pos[0], a.pos[2]), pb(b.pos[0], b.pos[2]), pc(c.pos[0], c.pos[2]), p(x, z);
    float d = (pb.y - pc.y) * (pa.x - pc.x) + (pc.x - pb.x) * (pa.y - pc.y);
    if (std::fabs(d) < 1e-9f) continue;
    float wa = ((pb.y - pc.y) * (p.x - pc.x) + (pc.x - pb.x) * (p.y - pc.y)) / d;
    float wb = ((pc.y - pa.y) * (p.x - pc.x) + (pa.x - pc.x) * (p.y - pc.y)) / d;
    float wc = 1 - wa - wb;
    if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
    out = ColorOf(a) * wa + ColorOf(b) * wb + ColorOf(c) * wc;
    return true;
  }
  return false;
}

TEST(FloorMesh, ShowsTheTilesGroutAndPoolsWhereTheShaderPaintedThem) {
  FloorMesh mesh;
  mesh.Build(ClubFloor(), kFloorColor);
  const Vec3 lit = FloorMesh::Lit(kFloorColor, Vec3(0, 1, 0));
  // Points all over the top, a few on grout lines (x or z just past an even number), the
  // rest inside tiles, compared with the per-pixel pattern there.
  int grout = 0, checked = 0;
  float worst = 0;
  for (float x = -9.9f; x < 12.4f; x += 0.731f)
    for (float z = -10.9f; z < 20.3f; z += 0.917f) {
      for (float nudge : {0.f, 0.02f}) {
        float px = nudge > 0 ? 2 * std::round(x / 2) + nudge : x;  // on a line of grout
        Vec3 got;
        ASSERT_TRUE(MeshColor(mesh, px, z, got)) << "no floor at " << px << ", " << z;
        Vec3 want = FloorMesh::TopColor(lit, px, z);
        Vec3 off = glm::abs(got - want);
        worst = std::max({worst, off.x, off.y, off.z});
        grout += nudge > 0;
        ++checked;
      }
    }
  EXPECT_GT(grout, 100);
  // Per channel within 8 of 255 levels (the pools' soft curve between vertices a tile
  // apart); a tile or grout line out of place is off by 30 or more.
  EXPECT_LT(worst * 255, 8.f) << "over " << checked << " points";
  // The pattern itself, on lines where the pools are dark (the edges of their squares):
  // grout half as bright again as its tile, the checker's dark tiles at 0.82 of the light
  // ones; the pools light the middle of their square.
  EXPECT_NEAR(FloorMesh::TopColor(lit, 4.01f, 8.5f).x / FloorMesh::TopColor(lit, 4.5f, 8.5f).x, 1.5f, 1e-4f);
  float a = FloorMesh::TopColor(lit, 8.5f, 1.f).x, b = FloorMesh::TopColor(lit, 8.5f, 3.f).x;
  EXPECT_NEAR(std::min(a, b) / std::max(a, b), 0.82f, 1e-4f);
  EXPECT_GT(glm::length(FloorMesh::Pool(4.25f, 4.25f)), 0.1f);
  EXPECT_FLOAT_EQ(glm::length(FloorMesh::Pool(8.5f, 2.f)), 0.f);
}

TEST(FloorMesh, FillsEveryFaceOnceFacesOutAndSplitsIntoChunksThatHoldTheirQuads) {
  FloorMesh mesh;
  glm::mat4 model = ClubFloor();
  mesh.Build(model, kFloorColor);
  const auto& v = mesh.vertices();
  const auto& idx = mesh.indices();
  ASSERT_EQ(idx.size() % 6, 0u);
  // Area per face direction: the top and the sides exactly as big as the box's.
  float top = 0, sides = 0;
  for (size_t t = 0; t < idx.size(); t += 3) {
    Vec3 a = At(v[idx[t]]), b = At(v[idx[t + 1]]), c = At(v[idx[t + 2]]);
    Vec3 n(v[idx[t]].normal[0], v[idx[t]].normal[1], v[idx[t]].normal[2]);
    Vec3 cross = glm::cross(b - a, c - a);
    // The instanced shapes' winding: (b - a) x (c - a) along the outer normal.
    ASSERT_GT(glm::dot(cross, n), 0) << "triangle " << t / 3 << " faces in";
    float area = glm::length(cross) * 0.5f;
    if (n.y > 0.9f) top += area;
    if (std::fabs(n.y) < 0.1f) sides += area;
  }
  EXPECT_NEAR(top, 23.1f * 31.7f, 0.01f);
  EXPECT_NEAR(sides, 2 * (23.1f + 31.7f) * 0.2f, 0.01f);
  // The rim light's corner weights place each vertex on its face's triangles: they add up
  // to one, weigh the corners to the vertex itself, and leave one corner out.
  for (const FloorMesh::Vertex& x : v) {
    Vec3 at(0);
    float sum = 0, least = 1;
    for (int c = 0; c < 4; ++c) {
      at += Vec3(x.corners[c * 3], x.corners[c * 3 + 1], x.corners[c * 3 + 2]) * x.weights[c];
      sum += x.weights[c];
      least = std::min(least, x.weights[c]);
    }
    ASSERT_NEAR(sum, 1, 1e-4f);
    ASSERT_NEAR(glm::length(at - At(x)), 0, 1e-3f);
    ASSERT_NEAR(least, 0, 1e-5f);
  }
  // No quad edge longer than the step, so the smooth parts stay smooth.
  for (size_t q = 0; q < idx.size(); q += 6) {
    if (v[idx[q]].normal[1] < 0.9f) continue;
    for (int e : {0, 1}) ASSERT_LE(glm::length(At(v[idx[q + e]]) - At(v[idx[q + e + 1]])), FloorMesh::kStep + 1e-3f);
  }
  // Chunks: back to back over all indices, each box holding its vertices.
  unsigned next = 0;
  for (const FloorMesh::Chunk& c : mesh.chunks()) {
    EXPECT_EQ(c.first, next);
    for (unsigned i = c.first; i < c.first + c.count; ++i) {
      Vec3 p = At(v[idx[i]]);
      ASSERT_TRUE(glm::all(glm::greaterThanEqual(p, c.lo - 1e-4f)) && glm::all(glm::lessThanEqual(p, c.hi + 1e-4f)));
    }
    next = c.first + c.count;
  }
  EXPECT_EQ(next, idx.size());
  EXPECT_GT(mesh.chunks().size(), 4u);
}

TEST(FloorMesh, FitsOnlyBoxesAlongTheWorldAxes) {
  glm::mat4 base = ClubFloor();
  EXPECT_TRUE(FloorMesh::Fits(base));
  EXPECT_TRUE(FloorMesh::Fits(glm::rotate(base, glm::radians(90.f), Vec3(0, 1, 0))));
  EXPECT_FALSE(FloorMesh::Fits(glm::rotate(base, glm::radians(30.f), Vec3(0, 1, 0))));
  EXPECT_FALSE(FloorMesh::Fits(glm::scale(base, Vec3(1, 0, 1))));
  // A floor turned a quarter about the world's origin covers its turned footprint.
  FloorMesh mesh;
  mesh.Build(glm::rotate(glm::mat4(1), glm::radians(90.f), Vec3(0, 1, 0)) * base, kFloorColor);
  Vec3 got;
  EXPECT_TRUE(MeshColor(mesh, 4.7f + 15.f, -1.3f, got));
  EXPECT_FALSE(MeshColor(mesh, 4.7f, -1.3f + 15.f, got));
}

// A draw list of triangles, each on the white texel or on a glyph, of a given size.
struct Tri {
  bool white;
  float size;
};
void Fill(ImDrawList& list, const std::vector<Tri>& tris, ImVec2 white) {
  for (const Tri& t : tris) {
    ImVec2 uv = t.white ? white : ImVec2(0.7f, 0.3f);
    ImDrawIdx base = ImDrawIdx(list.VtxBuffer.Size);
    for (ImVec2 p : {ImVec2(0, 0), ImVec2(t.size, 0), ImVec2(0, t.size)}) list.VtxBuffer.push_back(ImDrawVert{p, uv, 0xffffffff});
    for (int k = 0; k < 3; ++k) list.IdxBuffer.push_back(ImDrawIdx(base + k));
  }
}

TEST(UiRenderer, FlatRunsAreBigStretchesOnTheWhiteTexelInImGuisOrder) {
  const ImVec2 white(0.01f, 0.02f);
  const float minArea = 1000;  // a triangle of side 50 covers 1250
  struct Case {
    const char* what;
    std::vector<Tri> tris;
    std::vector<UiRenderer::Run> runs;
  };
  const Case cases[] = {
      {"a panel between two texts", {{false, 5}, {true, 50}, {true, 50}, {false, 5}}, {{0, 3, false}, {3, 6, true}, {9, 3, false}}},
      {"a small flat mark stays textured", {{false, 5}, {true, 10}, {false, 5}}, {{0, 9, false}}},
      {"small pieces that add up", {{true, 30}, {true, 30}, {true, 30}}, {{0, 9, true}}},
      {"all flat", {{true, 60}}, {{0, 3, true}}},
  };
  std::vector<UiRenderer::Run> runs;
  for (const Case& c : cases) {
    ImDrawList list(nullptr);
    Fill(list, c.tris, white);
    UiRenderer::Split(list, 0, unsigned(list.IdxBuffer.Size), 0, white.x, white.y, minArea, runs);
    ASSERT_EQ(runs.size(), c.runs.size()) << c.what;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].first, c.runs[i].first) << c.what << ", run " << i;
      EXPECT_EQ(runs[i].count, c.runs[i].count) << c.what << ", run " << i;
      EXPECT_EQ(runs[i].flat, c.runs[i].flat) << c.what << ", run " << i;
    }
  }
  // A triangle with one vertex off the white texel samples the atlas: never flat.
  ImDrawList list(nullptr);
  Fill(list, {{true, 60}}, white);
  list.VtxBuffer[2].uv = ImVec2(0.5f, 0.5f);
  UiRenderer::Split(list, 0, 3, 0, white.x, white.y, minArea, runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].flat);
  // A command's own stretch of a longer list, with its vertex offset.
  ImDrawList two(nullptr);
  Fill(two, {{false, 5}, {true, 60}}, white);
  for (ImDrawIdx& i : two.IdxBuffer) i = ImDrawIdx(i >= 3 ? i - 3 : i);
  UiRenderer::Split(two, 3, 3, 3, white.x, white.y, minArea, runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, 3u);
  EXPECT_TRUE(runs[0].flat);
}

}  // namespace
