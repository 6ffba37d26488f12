// Draws Dear ImGui's draw lists (the screen UI, boards, hints) in place of the stock
// OpenGL backend, which stays for the font texture. The software rasteriser pays for a
// texture fetch on every pixel of every blended triangle, though most of the UI's area is
// flat colour (panels, bubbles, the joystick) drawn with the atlas's white texel: runs of
// such triangles big enough to pay for the switch are drawn with a shader that skips the
// fetch. The order of the triangles, and so the picture, stays as ImGui built it.
#pragma once
#include <vector>

struct ImDrawData;
struct ImDrawList;

class UiRenderer {
 public:
  bool Init();  // false when the shaders fail (message on stderr)
  void Shutdown();
  void Render(const ImDrawData* data);

  // A run of one command's triangles drawn by one program: `first` and `count` in indices.
  struct Run {
    unsigned first = 0, count = 0;
    bool flat = false;
  };
  // The runs of the `count` indices from `first` of `list`: triangles whose three vertices
  // sit on `white` (the atlas's white texel) are flat; a flat stretch covering less than
  // `minArea` square units joins the textured runs around it.
  static void Split(const ImDrawList& list, unsigned first, unsigned count, unsigned vtxOffset, float whiteU, float whiteV,
                    float minArea, std::vector<Run>& out);
  int drawCalls() const { return _drawCalls; }

 private:
  unsigned _textured = 0, _flat = 0;
  unsigned _vao = 0, _vbo = 0, _ibo = 0;
  std::vector<Run> _runs;
  int _drawCalls = 0;
};
