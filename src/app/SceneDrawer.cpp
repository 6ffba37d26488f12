#include "app/SceneDrawer.h"

#include <SDL.h>
#include <imgui.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/ShapeRenderer.h"
#include "platform/Context.h"
#include "platform/Stores.h"

SceneDrawer::SceneDrawer(Context& ctx, ShapeRenderer& shapes) : _ctx(ctx), _shapes(shapes) {}

void SceneDrawer::HandleEvent(const SDL_Event*) {}

void SceneDrawer::FeedInput(int, int) {}

void SceneDrawer::Paused(Context& ctx) { ctx.stores().Commit(); }

void SceneDrawer::Draw(int width, int height) {
  float aspect = height > 0 ? float(width) / float(height) : 1.f;
  glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(50.f), aspect, 0.1f, 200.f);
  Vec3 eye(0, 18, -14);
  glm::mat4 view = glm::lookAtLH(eye, Vec3(0, 0, 0), Vec3(0, 1, 0));
  _shapes.Begin(view, proj, eye);
  glm::mat4 floor = glm::scale(glm::translate(glm::mat4(1), Vec3(0, -0.05f, 0)), Vec3(20, 0.1f, 30));
  _shapes.Add(ShapeRenderer::Shape::Box, floor, Color{0.25f, 0.2f, 0.3f, 1});
  _shapes.End();
}

void SceneDrawer::DrawUi(int, int, bool paused) {
  if (paused) {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::Begin("paused", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextUnformatted("Paused - Escape to resume");
    ImGui::End();
  }
}
