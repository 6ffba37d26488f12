// Instanced drawing of the scene's shapes (box, cylinder, sphere, capsule) with one
// directional light, ambient light and soft blob shadows on the floor, plus soft round
// billboards (particles, trails) that always face the camera. Floor decals (rings, progress
// rings, light pools) are flat discs shaded in one pass each: alpha-blended marks first,
// then additive light. Shapes with alpha below 1 are drawn after the solid ones, blended
// (ghosts of what a pad will build); glowing shapes ignore the light (neon, screens).
// Tiled floors lying along the world's axes are drawn from meshes built when they change
// (FloorMesh), culled by chunks, and sent in Begin, before the scene is walked. Each stage
// goes to the rasteriser as soon as it is issued, so its threads fill pixels while this
// thread prepares the next.
#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "app/FloorMesh.h"
#include "platform/base/Math.h"

class ShapeRenderer {
 public:
  enum class Shape { Box, Cylinder, Sphere, Capsule, Count };

  bool Init();  // false when shaders fail (message on stderr)
  void Shutdown();
  void Begin(const glm::mat4& view, const glm::mat4& proj, const Vec3& cameraPos);
  enum class Surface { Lit, Tiled, Glow, DanceFloor };
  enum class Decal { Shadow, Ring, Progress, Light };
  // `tiled`: upward faces get the floor's tile pattern.
  void Add(Shape shape, const glm::mat4& model, const Color& color, bool tiled = false);
  void Add(Shape shape, const glm::mat4& model, const Color& color, Surface surface);
  // A flat mark on the floor at `pos` of `radius`. Ring: `param` is the inner radius as a
  // fraction; Progress: a ring whose first `param` (0..1, clockwise from the far side) is
  // bright; Light: an additive pool of light fading to its rim.
  void AddDecal(Decal kind, const Vec3& pos, float radius, const Color& color, float param = 0);
  void SetTime(float seconds) { _time = seconds; }
  // A soft dark disc on the floor at `pos` (y is the floor height).
  void AddShadow(const Vec3& pos, float radius);
  // A camera-facing soft dot of `size` world units across.
  void AddBillboard(const Vec3& pos, float size, const Color& color);
  void End();  // draws everything added since Begin
  int drawCalls() const { return _drawCalls; }
  int instances() const { return _instanceCount; }
  int culled() const { return _culled; }  // shapes outside the view, skipped

 private:
  struct Instance {
    float model[16];
    float color[4];
    float pattern;  // Surface, or Decal for decals
    float param;
  };
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0, instanceVbo = 0;
    int indexCount = 0;
  };
  void BuildMesh(Shape s, int detail);  // 0 fine, 1 coarse, 2 tiny
  bool Visible(const glm::mat4& model) const;
  void Upload(Mesh& m, const std::vector<float>& verts, const std::vector<unsigned>& idx);
  // A tiled floor of this frame: its box's matrix and colour, which its mesh is built from.
  struct FloorKey {
    float v[20];
  };
  struct FloorPiece {
    FloorKey key{};
    unsigned vao = 0, vbo = 0, ibo = 0;
    std::vector<FloorMesh::Chunk> chunks;
  };
  bool BoxVisible(const Vec3& lo, const Vec3& hi) const;
  bool FloorsChanged() const;  // this frame's floors are not the built ones
  void SyncFloors();
  void DrawFloors(const glm::mat4& viewProj);
  void BuildFloor(FloorPiece& f, const FloorKey& key);
  static void DropFloor(FloorPiece& f);

  static constexpr int kSurfaces = 4;  // Surface values, and Decal values
  unsigned _programs[kSurfaces] = {}, _decalPrograms[kSurfaces] = {};
  static constexpr int kDetails = 3;
  Mesh _meshes[int(Shape::Count) * kDetails];  // per shape: fine, coarse, tiny
  Mesh _disc;
  unsigned _billboardProgram = 0, _quadVao = 0, _quadVbo = 0, _quadInstanceVbo = 0;
  std::vector<float> _billboards;  // x, y, z, size, r, g, b, a per billboard
  std::vector<Instance> _queues[kSurfaces][int(Shape::Count) * kDetails];  // per surface, per mesh
  std::vector<Instance> _ghosts[int(Shape::Count)];
  std::vector<Instance> _decals[kSurfaces];
  std::vector<FloorKey> _floors;          // this frame's
  std::vector<FloorPiece> _floorPieces;   // built, in the order the floors come
  FloorMesh _floorMesh;                   // scratch for building one
  unsigned _floorProgram = 0;
  int _floorCalls = 0, _floorsShown = 0, _floorsCulled = 0;  // of the floors' last draw
  // Sizes on the screen (pixels across) below which a shape takes the coarse, then the tiny mesh.
  static constexpr float kFinePixels = 56, kTinyPixels = 18;
  float _time = 0;
  float _pixelsPerUnit = 1;
  glm::mat4 _view{1}, _proj{1};
  Vec3 _cameraPos{0};
  glm::vec4 _planes[6];
  int _drawCalls = 0, _instanceCount = 0, _culled = 0;
};
