#include "app/ShotSet.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Gl.h"
#include "app/InputFeeder.h"
#include "app/SceneDrawer.h"
#include "app/Screenshot.h"
#include "app/ServedBursts.h"
#include "app/ShapeRenderer.h"
#include "app/UiDrawer.h"
#include "building/BuildableArea.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/base/Time.h"
#include "sim/SimGame.h"
#include "sim/SimOptions.h"
#include "sim/SimStats.h"
#include "sim/Trace.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kSettleFrames = 72;          // drawn before each shot: poses, blends and framing settle
constexpr int kTimedFrames = 120;          // drawn and timed on the full club
constexpr double kFullClubCapSeconds = 150 * 60;  // a club that never completes still gets its shot

struct Pads {
  int built = 0, total = 0;
};

Pads CountPads(Context& ctx) {
  Pads p;
  for (GameObject* root : ctx.scene().roots())
    for (BuildableArea* pad : root->GetComponentsInChildren<BuildableArea>(true)) {
      ++p.total;
      p.built += pad->isCreated();
    }
  return p;
}

// A component by its class name, so stations added by content show up here unchanged.
Component* FindByClass(Context& ctx, const std::string& className, bool activeOnly) {
  std::vector<GameObject*> open(ctx.scene().roots().begin(), ctx.scene().roots().end());
  while (!open.empty()) {
    GameObject* o = open.back();
    open.pop_back();
    if (activeOnly && !o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (c->GetClass().name == className) return c.get();
    for (Transform* child : o->transform().children()) open.push_back(&child->gameObject());
  }
  return nullptr;
}

class Session {
 public:
  Session(const PlayOptions& o, const std::string& save, const std::string& bot, SDL_Window* w, ShapeRenderer& shapes,
          UiDrawer& ui)
      : _window(w), _shapes(shapes), _ui(ui), _ctx(MakeContext(o, save)), _trace("") {
    _so.content = o.content;
    _so.save = save;
    _so.seed = o.seed;
    _so.bot = bot;
    _game = std::make_unique<SimGame>(_ctx, _so, _trace, _stats);
    _scene = std::make_unique<SceneDrawer>(_ctx, _shapes);
    _input = std::make_unique<InputFeeder>(_ctx);
  }
  bool Load() {
    _loaded = SimGame::StoresUsable(_ctx) && _game->Load();
    if (_loaded) _bursts = std::make_unique<ServedBursts>(_ctx);
    return _loaded;
  }
  ~Session() {
    if (_loaded) _game->Finish();
    _ctx.Quit();
  }
  Context& ctx() { return _ctx; }

  // Game frames without drawing until `done` holds or `maxSeconds` of game time pass.
  void RunUntil(const std::function<bool()>& done, double maxSeconds) {
    double end = _ctx.time().time + maxSeconds;
    while (!done() && _ctx.time().time < end && !_ctx.quitRequested) Step();
  }
  // Draws `frames` frames (each with a game frame) and writes the last one to `file`.
  bool Shoot(const fs::path& file, int frames, bool timed) {
    std::vector<double> times, logic;
    int calls = 0, instances = 0;
    for (int i = 0; i < frames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      Step();
      auto t1 = std::chrono::steady_clock::now();
      Draw();
      glFinish();
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      logic.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      calls = _shapes.drawCalls() + DrawCalls();
      instances = _shapes.instances();
      if (i + 1 < frames) SDL_GL_SwapWindow(_window);
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    bool ok = WriteScreenshot(file.string(), w, h);
    SDL_GL_SwapWindow(_window);
    Pads pads = CountPads(_ctx);
    std::fprintf(stderr, "shots: %s at %.0f s of play: %d of %d pads, %zu figures, %d draw calls, %d instances\n",
                 file.filename().c_str(), _ctx.time().time, pads.built, pads.total, _scene->figuresDrawn(), calls, instances);
    if (timed && !times.empty()) {
      // The first frames pay for caches warming up; the figure is the steady club.
      size_t skip = std::min<size_t>(times.size() - 1, 10);
      std::vector<double> steady(times.begin() + skip, times.end());
      double mean = 0, game = 0;
      for (double t : steady) mean += t;
      mean /= double(steady.size());
      for (size_t i = skip; i < logic.size(); ++i) game += logic[i];
      game /= double(logic.size() - skip);
      std::sort(steady.begin(), steady.end());
      double p95 = steady[std::min(steady.size() - 1, steady.size() * 95 / 100)];
      std::fprintf(stderr, "shots: full club at %dx%d: frame %.2f ms mean, %.2f ms p95 over %zu frames, %d draw calls, %d instances "
                   "(game logic %.2f ms, drawing %.2f ms of the mean)\n",
                   w, h, mean, p95, steady.size(), calls, instances, game, mean - game);
    }
    return ok;
  }

 private:
  static ContextOptions MakeContext(const PlayOptions& o, const std::string& save) {
    ContextOptions co;
    co.seed = o.seed;
    co.headless = false;
    co.savePath = save;
    co.logPath = save + ".log";
    return co;
  }
  Vec2 Pixels() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return Vec2(float(w), float(h));
  }
  void Step() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    _input->FeedFrame(Pixels());
    _game->BeforeFrame();
    _ctx.RunFrame(kFrame);
    _game->AfterFrame();
  }
  int DrawCalls() const {
    const ImDrawData* d = ImGui::GetDrawData();
    int n = 0;
    for (int i = 0; d && i < d->CmdListsCount; ++i) n += d->CmdLists[i]->CmdBuffer.Size;
    return n;
  }
  void Draw() {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(_window, &winW, &winH);
    Vec2 px = Pixels();
    glViewport(0, 0, int(px.x), int(px.y));
    _scene->Draw(int(px.x), int(px.y));
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    float ps = winW > 0 ? px.x / float(winW) : 1.f;
    Vec3 player;
    _ui.SetKeepClear(_scene->playerAt(player), player);
    _ui.Draw(ImGui::GetBackgroundDrawList(), px, ps, _scene->camera());
    if (_bursts) _bursts->Draw(ImGui::GetBackgroundDrawList(), px, ps, _scene->camera());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }

  SDL_Window* _window;
  ShapeRenderer& _shapes;
  UiDrawer& _ui;
  Context _ctx;
  SimOptions _so;
  Trace _trace;
  SimStats _stats;
  std::unique_ptr<SimGame> _game;
  std::unique_ptr<SceneDrawer> _scene;
  std::unique_ptr<InputFeeder> _input;
  std::unique_ptr<ServedBursts> _bursts;
  bool _loaded = false;
};

}  // namespace

int RunShots(const PlayOptions& o, SDL_Window* window, ShapeRenderer& shapes, UiDrawer& ui) {
  std::error_code ec;
  fs::path dir(o.shots);
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "play: cannot create the shots folder %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // The profile is made fresh for every set, so the pictures depend only on content and seed.
  const std::string save = (dir / "shots.db").string();
  for (const char* suffix : {"", "-wal", "-shm", ".lock", ".log", ".analytics.jsonl"}) fs::remove(save + suffix, ec);
  bool ok = true;
  {
    // Nobody taps: the menu over the fresh club.
    Session s(o, save, "none", window, shapes, ui);
    if (!s.Load()) return 1;
    s.RunUntil([] { return false; }, 2.0);
    ok &= s.Shoot(dir / "01_tap_to_start.png", kSettleFrames, false);
  }
  {
    Session s(o, save, "greedy", window, shapes, ui);
    if (!s.Load()) return 1;
    Context& ctx = s.ctx();
    double start = ctx.time().time;
    s.RunUntil([] { return false; }, 60.0 - kSettleFrames * kFrame);
    ok &= s.Shoot(dir / "02_first_minute.png", kSettleFrames, false);
    Pads all = CountPads(ctx);
    s.RunUntil([&] { return CountPads(ctx).built * 2 >= all.total; }, kFullClubCapSeconds);
    ok &= s.Shoot(dir / "03_half_built.png", kSettleFrames, false);
    s.RunUntil([&] { return CountPads(ctx).built >= all.total; }, kFullClubCapSeconds - (ctx.time().time - start));
    // A little more play after the last pad, so the new area fills with customers.
    s.RunUntil([] { return false; }, 30.0);
    ok &= s.Shoot(dir / "04_full_club.png", kTimedFrames, true);
  }
  {
    // The upgrade panel, when the content has stations: the player is put on one.
    Session s(o, save, "idle", window, shapes, ui);
    if (!s.Load()) return 1;
    Context& ctx = s.ctx();
    s.RunUntil([] { return false; }, 3.0);
    Component* station = FindByClass(ctx, "UpgradeArea", true);
    Component* player = FindByClass(ctx, "PlayerController", true);
    if (station && player) {
      player->transform().SetPosition(station->transform().position());
      s.RunUntil([&] { return FindByClass(ctx, "UpgradePanel", true) != nullptr; }, 5.0);
      ok &= s.Shoot(dir / "05_upgrade_panel.png", kSettleFrames, false);
    } else {
      std::fprintf(stderr, "shots: the content has no upgrade station; 05_upgrade_panel skipped\n");
    }
  }
  {
    // The rooms in use: the camera follows the player, who is put beside each room group
    // after two minutes in which customers come and the waiters bring their tokens.
    Session s(o, save, "idle", window, shapes, ui);
    if (!s.Load()) return 1;
    Context& ctx = s.ctx();
    s.RunUntil([] { return false; }, 120.0);
    const std::pair<const char*, const char*> rooms[] = {{"GameRoomController", "06_rooms_games.png"},
                                                         {"DanceFloorController", "07_rooms_dance.png"}};
    for (const auto& [room, file] : rooms) {
      Component* area = FindByClass(ctx, room, true);
      Component* player = FindByClass(ctx, "PlayerController", true);
      if (!area || !player) {
        std::fprintf(stderr, "shots: no built %s; %s skipped\n", room, file);
        continue;
      }
      Vec3 at = area->transform().position();
      at.x = 0;  // the walkway between the rooms on both sides
      player->transform().SetPosition(at);
      ok &= s.Shoot(dir / file, kSettleFrames, false);
    }
  }
  for (const char* suffix : {"", "-wal", "-shm", ".lock", ".log", ".analytics.jsonl"}) fs::remove(save + suffix, ec);
  return ok ? 0 : 1;
}
