/*
 * Uploads ImGui's vertex and index buffers and draws each command with one of two programs,
 * textured or flat. Init must have succeeded, with the GL context current, before Render is
 * called. For each command Render sets the scissor and texture, lets Split cut the triangles into
 * runs, and draws the runs in order, changing program only when the kind changes. The list of runs
 * is a member, so its memory is reused from command to command.
 */
#include "app/UiRenderer.h"

#include <imgui.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "app/Gl.h"
#include "app/ShaderProgram.h"

namespace {

// Flat colour runs smaller than this (square ImGui units) stay in the textured run: the
// switch of program costs this thread more than the fetches save the rasteriser.
constexpr float kUiMinFlatArea = 1500;

// Shared by both programs, so one vertex array serves them. The locations 0, 1 and 2 must match
// the attributes set up in Init.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kUiTexturedFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = vColor * texture(uTexture, vUv); }
)";

// Gives the same result as the textured shader only where the texel is opaque white, which is why
// Split tests the vertices first.
const char* kUiFlatFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

}  // namespace

bool UiRenderer::Init() {
  _textured = ShaderProgram::Link(kUiVertex, kUiTexturedFragment);
  _flat = ShaderProgram::Link(kUiVertex, kUiFlatFragment);
  // Leaves before any buffer is made; a program that did link stays in its member for Shutdown to
  // delete.
  if (!_textured || !_flat) return false;
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vbo);
  glGenBuffers(1, &_ibo);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  // Bound while the vertex array is bound, which makes it part of that array's state.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // Colours are four bytes, normalised to the range 0 to 1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  for (unsigned p : {_textured, _flat}) {
    glUseProgram(p);
    // The flat program has no uTexture, so its location is -1, which GL ignores without an error.
    glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
  }
  glUseProgram(0);
  return true;
}

// Skips names that are zero and zeroes them all at the end, so it also suits a failed Init or a
// second call.
void UiRenderer::Shutdown() {
  if (_vao) glDeleteVertexArrays(1, &_vao);
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_ibo) glDeleteBuffers(1, &_ibo);
  if (_textured) glDeleteProgram(_textured);
  if (_flat) glDeleteProgram(_flat);
  _vao = _vbo = _ibo = _textured = _flat = 0;
}

void UiRenderer::Split(const ImDrawList& list, unsigned first, unsigned count, unsigned vtxOffset, float whiteU, float whiteV,
                       float minArea, std::vector<Run>& out) {
  out.clear();
  // An exact comparison works because ImGui copies this very coordinate into the vertices of its
  // untextured shapes.
  auto onWhite = [&](ImDrawIdx i) {
    const ImDrawVert& v = list.VtxBuffer[int(vtxOffset + i)];
    return v.uv.x == whiteU && v.uv.y == whiteV;
  };
  auto area = [&](unsigned at) {
    const ImVec2& a = list.VtxBuffer[int(vtxOffset + list.IdxBuffer[int(at)])].pos;
    const ImVec2& b = list.VtxBuffer[int(vtxOffset + list.IdxBuffer[int(at + 1)])].pos;
    const ImVec2& c = list.VtxBuffer[int(vtxOffset + list.IdxBuffer[int(at + 2)])].pos;
    // Half the cross product of two edges: (0,0), (10,0), (0,10) gives 50. The absolute value
    // makes the winding irrelevant.
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  };
  auto push = [&](unsigned from, unsigned n, bool flat) {
    if (n == 0) return;
    // Stretches arrive in order and without gaps, so growing the count is enough to join them.
    // Textured 30, a small flat 6 and textured 12 become one run of 48; if the flat part is large
    // enough, they stay three runs.
    if (!out.empty() && out.back().flat == flat) {
      out.back().count += n;
      return;
    }
    out.push_back({from, n, flat});
  };
  unsigned end = first + count, at = first;
  // Stops short of an incomplete triangle at the end of the range.
  while (at + 2 < end) {
    const ImDrawIdx* t = &list.IdxBuffer[int(at)];
    bool flat = onWhite(t[0]) && onWhite(t[1]) && onWhite(t[2]);
    unsigned from = at;
    float covered = 0;
    while (at + 2 < end) {
      const ImDrawIdx* u = &list.IdxBuffer[int(at)];
      if ((onWhite(u[0]) && onWhite(u[1]) && onWhite(u[2])) != flat) break;
      if (flat) covered += area(at);
      at += 3;
    }
    // A small flat stretch is drawn textured: the white texel gives the same colour.
    push(from, at - from, flat && covered >= minArea);
  }
}

// Blends the UI over the bound framebuffer, without culling or depth testing, so the order of the
// commands alone decides what is on top.
void UiRenderer::Render(const ImDrawData* d) {
  _drawCalls = 0;
  if (!d || d->CmdListsCount == 0) return;
  int fbW = int(d->DisplaySize.x * d->FramebufferScale.x), fbH = int(d->DisplaySize.y * d->FramebufferScale.y);
  if (fbW <= 0 || fbH <= 0) return;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbW, fbH);
  float l = d->DisplayPos.x, r = l + d->DisplaySize.x, t = d->DisplayPos.y, b = t + d->DisplaySize.y;
  // A column-major orthographic matrix that flips y. For an 800 by 600 display at the origin, x
  // from 0 to 800 maps to -1 to 1, and y from 0 to 600 maps to 1 to -1.
  const float proj[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  for (unsigned p : {_textured, _flat}) {
    glUseProgram(p);
    glUniformMatrix4fv(glGetUniformLocation(p, "uProj"), 1, GL_FALSE, proj);
  }
  // The loop above leaves the flat program bound. If its order changes, this must change with it,
  // or the first run may be drawn with the wrong program.
  unsigned current = _flat;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  ImVec2 off = d->DisplayPos, scale = d->FramebufferScale;
  for (int n = 0; n < d->CmdListsCount; ++n) {
    const ImDrawList& list = *d->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size * int(sizeof(ImDrawVert))), list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size * int(sizeof(ImDrawIdx))), list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        // The reset value is a marker and not a real function, so it must not be called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
        continue;
      }
      float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
      float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
      // An empty clip shows nothing, and a negative size would be a GL error in glScissor.
      if (x1 <= x0 || y1 <= y0) continue;
      // GL counts the scissor from the bottom: in a framebuffer 600 high, a clip from y 100 to 150
      // starts at 450 and is 50 high.
      glScissor(int(x0), int(float(fbH) - y1), int(x1 - x0), int(y1 - y0));
      glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.GetTexID())));
      Split(list, cmd.IdxOffset, cmd.ElemCount, cmd.VtxOffset, white.x, white.y, kUiMinFlatArea, _runs);
      for (const Run& run : _runs) {
        unsigned program = run.flat ? _flat : _textured;
        if (program != current) glUseProgram(current = program);
        // The base vertex is added to each index, which lets 16-bit indices reach past 65535
        // vertices; Split adds the same offset when it reads positions. The start is given in
        // bytes, so first = 30 with 2-byte indices becomes 60.
        glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(run.count), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                 reinterpret_cast<void*>(size_t(run.first) * sizeof(ImDrawIdx)), GLint(cmd.VtxOffset));
        ++_drawCalls;
      }
    }
  }
  // Blending and scissoring are switched off again, while depth testing and culling stay disabled
  // for whatever draws next.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}
