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
#include "app/RoomUse.h"
#include "app/SceneDrawer.h"
#include "app/Screenshot.h"
#include "app/ServedBursts.h"
#include "app/ShapeRenderer.h"
#include "app/UiDrawer.h"
#include "app/UiRenderer.h"
#include "building/BuildableArea.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/view/Renderer.h"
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
constexpr double kRoomWaitSeconds = 10 * 60;       // game time a room picture waits for its visits, at most
constexpr double kCameraCatchUpSeconds = 2;        // the rig follows the player to its new place
constexpr int kRoomDrawFrames = 8;                 // drawn before a room picture: poses blend in
constexpr double kIntoTheVisitSeconds = 1;         // from the moment the rooms show it to the picture
constexpr float kTowardsWalkway = 0.5f;            // the player stands halfway from a room to the walkway (x = 0)
constexpr float kClearance = 0.8f;                 // and this far from the room's furniture

// A picture of rooms in use: the player stands beside `room` (its first built one), halfway
// to the walkway but clear of the room's furniture, level with the middle of `room` and
// the built `other` nearest to it, `south` units nearer the camera; the picture waits
// until those rooms show every one of `sights`.
struct RoomShot {
  const char* file;
  const char* room;
  const char* other;  // nullptr: none
  int sights;         // RoomUse::Sight bits
  float south;
};

const RoomShot kRoomShots[] = {
    {"06_rooms_arcade.png", "GameRoomController", nullptr, RoomUse::ArcadeGame, 0},
    {"07_rooms_tables.png", "FoosballController", "BlackJackController", RoomUse::BlackjackSeated | RoomUse::FoosballGame, 0},
    // The stages stand by the club's back wall: the view keeps in front of it.
    {"08_rooms_dance.png", "DanceFloorController", "PoleDanceController", RoomUse::Dancers | RoomUse::PoleWatchers, 3},
};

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

// Every built component of a class, shown ones only.
std::vector<Component*> FindAllByClass(Context& ctx, const std::string& className) {
  std::vector<Component*> out;
  for (GameObject* root : ctx.scene().roots())
    for (Component* c : root->GetComponentsInChildren<Component>())
      if (c->GetClass().name == className) out.push_back(c);
  return out;
}

// Where the player watches `shot` from, and the rooms it looks at (empty: none built).
Vec3 RoomSpot(Context& ctx, const RoomShot& shot, std::vector<const Component*>& rooms) {
  rooms.clear();
  std::vector<Component*> mains = FindAllByClass(ctx, shot.room);
  if (mains.empty()) return Vec3(0);
  const Component& main = *mains.front();
  Vec3 at = main.transform().position();
  // Out of the room's footprint, towards the walkway.
  Bounds footprint{at, Vec3(0)};
  for (const Renderer* r : main.gameObject().GetComponentsInChildren<Renderer>()) footprint.Encapsulate(r->bounds());
  float side = at.x > 0 ? 1.f : -1.f;
  at.x *= kTowardsWalkway;
  float edge = side > 0 ? footprint.min().x - kClearance : footprint.max().x + kClearance;
  if (at.z >= footprint.min().z && at.z <= footprint.max().z) at.x = side > 0 ? std::min(at.x, edge) : std::max(at.x, edge);
  rooms.push_back(&main);
  float z = main.transform().position().z;
  if (shot.other) {
    const Component* nearest = nullptr;
    for (const Component* c : FindAllByClass(ctx, shot.other))
      if (!nearest || glm::length(c->transform().position() - at) < glm::length(nearest->transform().position() - at)) nearest = c;
    if (nearest) {
      rooms.push_back(nearest);
      z = (z + nearest->transform().position().z) * 0.5f;
    }
  }
  at.z = z - shot.south;
  return at;
}

class Session {
 public:
  Session(const PlayOptions& o, const std::string& save, const std::string& bot, SDL_Window* w, ShapeRenderer& shapes,
          UiDrawer& ui, UiRenderer& uiRenderer)
      : _window(w), _shapes(shapes), _ui(ui), _uiRenderer(uiRenderer), _ctx(MakeContext(o, save)), _trace("") {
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
    Render(frames, timed);
    return Save(file, "");
  }
  // Draws `frames` frames, each with a game frame; the last one stays in the back buffer
  // for Save or Discard.
  void Render(int frames, bool timed) {
    _times.clear();
    _logic.clear();
    for (int i = 0; i < frames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      Step();
      auto t1 = std::chrono::steady_clock::now();
      Draw();
      glFinish();
      _times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      _logic.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      _calls = _shapes.drawCalls() + _uiRenderer.drawCalls();
      _instances = _shapes.instances();
      if (i + 1 < frames) SDL_GL_SwapWindow(_window);
    }
    _timed = timed;
  }
  void Discard() { SDL_GL_SwapWindow(_window); }
  // Writes the frame Render left to `file` and prints what it shows; `note` ends the line.
  bool Save(const fs::path& file, const std::string& note) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    bool ok = WriteScreenshot(file.string(), w, h);
    SDL_GL_SwapWindow(_window);
    Pads pads = CountPads(_ctx);
    std::fprintf(stderr, "shots: %s at %.0f s of play: %d of %d pads, %zu figures, %d draw calls, %d instances%s%s\n",
                 file.filename().c_str(), _ctx.time().time, pads.built, pads.total, _scene->figuresDrawn(), _calls,
                 _instances, note.empty() ? "" : "; ", note.c_str());
    if (_timed && !_times.empty()) {
      // The first frames pay for caches warming up; the figure is the steady club.
      size_t skip = std::min<size_t>(_times.size() - 1, 10);
      std::vector<double> steady(_times.begin() + skip, _times.end());
      double mean = 0, game = 0;
      for (double t : steady) mean += t;
      mean /= double(steady.size());
      for (size_t i = skip; i < _logic.size(); ++i) game += _logic[i];
      game /= double(_logic.size() - skip);
      std::sort(steady.begin(), steady.end());
      double p95 = steady[std::min(steady.size() - 1, steady.size() * 95 / 100)];
      std::fprintf(stderr, "shots: full club at %dx%d: frame %.2f ms mean, %.2f ms p95 over %zu frames, %d draw calls, %d instances "
                   "(game logic %.2f ms, drawing %.2f ms of the mean)\n",
                   w, h, mean, p95, steady.size(), _calls, _instances, game, mean - game);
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
    _uiRenderer.Render(ImGui::GetDrawData());
  }

  SDL_Window* _window;
  ShapeRenderer& _shapes;
  UiDrawer& _ui;
  UiRenderer& _uiRenderer;
  Context _ctx;
  SimOptions _so;
  Trace _trace;
  SimStats _stats;
  std::unique_ptr<SimGame> _game;
  std::unique_ptr<SceneDrawer> _scene;
  std::unique_ptr<InputFeeder> _input;
  std::unique_ptr<ServedBursts> _bursts;
  bool _loaded = false;
  std::vector<double> _times, _logic;  // of the frames the last Render drew
  int _calls = 0, _instances = 0;
  bool _timed = false;
};

}  // namespace

int RunShots(const PlayOptions& o, SDL_Window* window, ShapeRenderer& shapes, UiDrawer& ui, UiRenderer& uiRenderer) {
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
    Session s(o, save, "none", window, shapes, ui, uiRenderer);
    if (!s.Load()) return 1;
    s.RunUntil([] { return false; }, 2.0);
    ok &= s.Shoot(dir / "01_tap_to_start.png", kSettleFrames, false);
  }
  {
    Session s(o, save, "greedy", window, shapes, ui, uiRenderer);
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
    Session s(o, save, "idle", window, shapes, ui, uiRenderer);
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
    // The rooms in use. The player stands beside each room group and watches (the camera
    // follows it) while the club's own staff serve chips and tickets; the game runs
    // undrawn until the rooms show the visits the picture is for, at most a few game
    // minutes per picture, then the frame is drawn. Nobody is placed or posed: a state
    // that never comes is named in the log and the picture is taken without it.
    Session s(o, save, "idle", window, shapes, ui, uiRenderer);
    if (!s.Load()) return 1;
    Context& ctx = s.ctx();
    s.RunUntil([] { return false; }, 3.0);  // past loading: the built rooms are up
    for (const RoomShot& shot : kRoomShots) {
      Component* player = FindByClass(ctx, "PlayerController", true);
      std::vector<const Component*> rooms;
      Vec3 at = RoomSpot(ctx, shot, rooms);
      if (!player || rooms.empty()) {
        std::fprintf(stderr, "shots: no built %s; %s skipped\n", shot.room, shot.file);
        continue;
      }
      at.y = player->transform().position().y;
      player->transform().SetPosition(at);
      s.RunUntil([] { return false; }, kCameraCatchUpSeconds);
      double start = ctx.time().time;
      auto ready = [&] { return (RoomUse::Of(rooms).Shown() & shot.sights) == shot.sights; };
      bool taken = false;
      while (!taken && ctx.time().time - start < kRoomWaitSeconds) {
        s.RunUntil(ready, kRoomWaitSeconds - (ctx.time().time - start));
        if (!ready()) break;
        double seen = ctx.time().time - start;
        // A moment into the visit (a hand-over's burst has faded), and the drawn frames run
        // the game too: the picture is kept only if the rooms still show it then.
        s.RunUntil([] { return false; }, kIntoTheVisitSeconds);
        s.Render(kRoomDrawFrames, false);
        if (ready()) {
          char note[96];
          std::snprintf(note, sizeof note, "seen after %.0f s of waiting: ", seen);
          ok &= s.Save(dir / shot.file, note + RoomUse::Of(rooms).Describe());
          taken = true;
        } else {
          s.Discard();
        }
      }
      if (!taken) {
        s.Render(kRoomDrawFrames, false);
        RoomUse now = RoomUse::Of(rooms);
        ok &= s.Save(dir / shot.file, "not seen within " + std::to_string(int(kRoomWaitSeconds)) + " s of waiting: " +
                                           RoomUse::Names(shot.sights & ~now.Shown()) + "; shown as it is: " + now.Describe());
      }
    }
  }
  for (const char* suffix : {"", "-wal", "-shm", ".lock", ".log", ".analytics.jsonl"}) fs::remove(save + suffix, ec);
  return ok ? 0 : 1;
}
