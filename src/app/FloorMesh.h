// One tiled floor (a flat box whose faces lie along the world's axes) cut into a world-space
// mesh that carries its whole look in vertex colours: the tile pattern (a checker of 2-unit
// tiles with thin bright grout along their low edges) is cut into the quads, the pools of
// coloured light and the light on each face are worked out per vertex, a tile apart, which
// keeps their soft curves within a few levels of the per-pixel ones. The software rasteriser then shades the
// biggest thing on the screen with a shader that only passes a colour on. The mesh is made
// when the floor appears or changes, never per frame, and comes in chunks the view culls.
#pragma once
#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/base/Math.h"

class FloorMesh {
 public:
  struct Vertex {
    float pos[3];
    float normal[3];
    float color[3];  // lit, patterned colour before the view's rim light and vignette
    // The rim light, which depends on the view, as the instanced box had it: worked out at
    // the corners of the whole face and spread over the face's two triangles. `corners`
    // are the face's, `weights` this vertex's share of each.
    float weights[4];
    float corners[12];
  };
  // Indices [first, first + count) of one square of the floor and the world box they fill.
  struct Chunk {
    unsigned first = 0, count = 0;
    Vec3 lo{0}, hi{0};
  };
  static constexpr float kTile = 2;          // tile size, world units
  static constexpr float kGrout = 0.05f;     // grout width along a tile's low edges
  static constexpr float kPoolCell = 8.5f;   // one pool of light per square of this size
  static constexpr float kStep = 2;          // longest quad edge: the pools and vignette read smooth
  static constexpr float kChunk = 8;         // culling squares

  // Whether a unit box under `model` can be cut: each face lies along a world axis.
  static bool Fits(const glm::mat4& model);
  // The unit box under `model` in `color` (its upward faces patterned). Call Fits first.
  void Build(const glm::mat4& model, const Color& color);

  // The colour the floor shows on an upward face at world (x, z) for a face lit `lit`
  // (colour times light): tiles, grout and pools, as the mesh's vertices carry it.
  static Vec3 TopColor(const Vec3& lit, float x, float z);
  // The pool of light at (x, z) alone (zero on the edges of its square).
  static Vec3 Pool(float x, float z);
  // Colour times the club's light for a face of world normal `n`.
  static Vec3 Lit(const Color& color, const Vec3& n);

  const std::vector<Vertex>& vertices() const { return _vertices; }
  const std::vector<unsigned>& indices() const { return _indices; }
  const std::vector<Chunk>& chunks() const { return _chunks; }

 private:
  struct Quad {
    Vec3 p[4];
    Vec3 n;
    Vec3 c[4];
    size_t face;
  };
  // A face of the box: its corner at (s, t) = (0, 0) and its edges along s and t.
  struct Side {
    Vec3 corner, ds, dt;
  };
  void Face(const glm::mat4& model, const Vec3& n, const Color& color, std::vector<Quad>& out);
  void Top(float x0, float x1, float z0, float z1, float y, const Vec3& n, const Color& color, size_t face,
           std::vector<Quad>& out) const;
  std::vector<Side> _sides;

  std::vector<Vertex> _vertices;
  std::vector<unsigned> _indices;
  std::vector<Chunk> _chunks;
};
