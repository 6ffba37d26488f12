// nightclub play: the game in a desktop window.
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/Gl.h"
#include "app/InputFeeder.h"
#include "app/InputRecorder.h"
#include "app/Rumble.h"
#include "app/TutorialDrawer.h"
#include "app/UiDrawer.h"
#include "app/PlayOptions.h"
#include "app/SceneDrawer.h"
#include "app/ServedBursts.h"
#include "app/Screenshot.h"
#include "app/ShotSet.h"
#include "app/ShapeRenderer.h"
#include "app/UiRenderer.h"
#include "platform/core/Context.h"
#include "platform/stores/Stores.h"
#include "platform/base/Time.h"
#include "sim/SimGame.h"
#include "sim/SimOptions.h"
#include "sim/SimStats.h"
#include "sim/Trace.h"

namespace {

// Owns the window and its GL context, and deletes the context first. Either pointer may still be
// null when setup failed half-way. RunPlay declares it before the renderers, so it is destroyed
// after them on each return path.
struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ~Window() {
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    // Stop the controller and event subsystems (and their helper threads) so nothing is
    // still running while the process exits. No SDL_Quit: it would unload the X and GL
    // client libraries, whose deliberate allocations then show up as leaks from unknown
    // modules in sanitizer runs.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC);
  }
};

// Per-frame cost of scripted runs, printed at the end: the figures to compare with the
// 16.67 ms a 60 Hz frame has. The steady figures leave out the first frames, which pay for
// loading and for the rasteriser compiling its shaders.
class FrameClock {
 public:
  static constexpr size_t kWarmup = 120;

  // Times pile up per frame, while the counters are overwritten, so Print can give them for the
  // last frame only.
  void Add(double logicMs, double drawMs, int drawCalls, int instances, size_t uiItems) {
    _logic.push_back(logicMs);
    _draw.push_back(drawMs);
    _total.push_back(logicMs + drawMs);
    _drawCalls = drawCalls;
    _instances = instances;
    _uiItems = uiItems;
  }
  void Print(int w, int h, size_t renderers, size_t figures) const {
    // Mean divides by the size and P95 subtracts one from it, so neither may see an empty vector.
    if (_total.empty()) return;
    std::fprintf(stderr,
                 "play: %zu frames at %dx%d: logic %.2f ms, drawing %.2f ms, frame %.2f ms mean, %.2f ms p95 "
                 "(last frame: %d draw calls, %d instances, %zu renderers, %zu figures, %zu UI items)\n",
                 _total.size(), w, h, Mean(_logic), Mean(_draw), Mean(_total), P95(_total), _drawCalls, _instances,
                 renderers, figures, _uiItems);
    // At least 240 frames are asked for, so the tail left after dropping the first 120 is itself
    // 120 or longer.
    if (_total.size() < 2 * kWarmup) return;
    auto tail = [](const std::vector<double>& v) { return std::vector<double>(v.begin() + kWarmup, v.end()); };
    std::fprintf(stderr, "play: steady frames %zu-%zu: logic %.2f ms, drawing %.2f ms, frame %.2f ms mean, %.2f ms p95\n",
                 kWarmup + 1, _total.size(), Mean(tail(_logic)), Mean(tail(_draw)), Mean(tail(_total)), P95(tail(_total)));
  }

 private:
  static double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / double(v.size());
  }
  // Takes a copy because it sorts, and the stored frames must keep their order for the warm-up
  // cut. With 200 samples the index is 190, the 191st smallest.
  static double P95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
  }
  std::vector<double> _logic, _draw, _total;
  int _drawCalls = 0, _instances = 0;
  size_t _uiItems = 0;
};

// Works in window units, not framebuffer pixels. It uses the foreground list, so the dimming
// covers the game's UI, which RunPlay puts in the background list. Call it between ImGui's
// NewFrame and Render.
void DrawPause(const UiDrawer& ui, Vec2 window) {
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  dl->AddRectFilled(ImVec2(0, 0), ImVec2(window.x, window.y), IM_COL32(10, 6, 20, 170));
  const char* title = "PAUSED";
  const char* hint = "Esc to resume";
  float big = window.x * 0.12f, small = window.x * 0.045f;
  ImFont* fb = ui.Font(big, true);
  ImFont* fs = ui.Font(small, false);
  // The huge maximum width and the zero wrap width measure each text as a single line, as centring
  // needs.
  ImVec2 ts = fb->CalcTextSizeA(big, 1e9f, 0, title), hs = fs->CalcTextSizeA(small, 1e9f, 0, hint);
  dl->AddText(fb, big, ImVec2((window.x - ts.x) * 0.5f, window.y * 0.42f), IM_COL32(255, 255, 255, 255), title);
  dl->AddText(fs, small, ImVec2((window.x - hs.x) * 0.5f, window.y * 0.42f + ts.y * 1.1f), IM_COL32(220, 210, 255, 230), hint);
}

}  // namespace

// Renders the fixed shots or plays the game in a loop, and returns the process's exit code: 2 for
// a malformed --drag, 1 when setup, the last screenshot or the saving of the profile fails.
int RunPlay(const PlayOptions& o) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "play: cannot start the video system: %s\n", SDL_GetError());
    return 1;
  }
  Window w;
  // SDL reads these attributes while it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w.window = SDL_CreateWindow("nightclub", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w.window) {
    std::fprintf(stderr, "play: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  w.gl = SDL_GL_CreateContext(w.window);
  if (!w.gl) {
    std::fprintf(stderr, "play: cannot create an OpenGL 3.3 context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(o.frames > 0 || !o.shots.empty() ? 0 : 1);  // scripted runs go as fast as they can

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  ImGui::StyleColorsDark();
  // The backends attach to the current ImGui context and GL context, so both must exist by now.
  ImGui_ImplSDL2_InitForOpenGL(w.window, w.gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  UiDrawer ui;
  ui.LoadFonts();

  ShapeRenderer shapes;
  if (!shapes.Init()) return 1;
  UiRenderer uiRenderer;
  if (!uiRenderer.Init()) return 1;

  int code = 0;
  if (!o.shots.empty()) {
    code = RunShots(o, w.window, shapes, ui, uiRenderer);
  } else {
    SimOptions so;
    so.content = o.content;
    so.save = o.save;
    so.seed = o.seed;
    so.bot = o.bot.empty() ? "none" : o.bot;
    ContextOptions co;
    co.seed = o.seed;
    co.headless = false;
    // The recorder and the Context share this resolved path, so the snapshot is taken of the very
    // file the game opens.
    co.savePath = o.save.empty() ? DefaultSavePath() : o.save;
    co.logPath = co.savePath + ".log";
    InputRecorder recorder;  // opened before the profile is, to carry it as the game starts from it
    if (!o.record.empty() && !recorder.Open(o.record, o.seed, o.content, so.bot, co.savePath)) {
      std::fprintf(stderr, "play: cannot write the recording %s\n", o.record.c_str());
      return 1;
    }
    Context ctx(co);
    if (!SimGame::StoresUsable(ctx)) return 1;
    Trace trace(o.trace);
    if (!trace.ok()) {
      std::fprintf(stderr, "play: cannot write the trace file %s\n", o.trace.c_str());
      return 1;
    }
    SimStats stats;
    SimGame game(ctx, so, trace, stats);
    if (!game.Load()) return 1;
    SceneDrawer scene(ctx, shapes);
    ServedBursts bursts(ctx);
    InputFeeder input(ctx);
    // The recorder is declared before the feeder and so outlives it.
    if (recorder.ok()) input.Record(&recorder);
    Rumble rumble;
    FrameClock clock;
    float drag[6] = {};
    bool scripted = !o.drag.empty();
    if (scripted && std::sscanf(o.drag.c_str(), "%f,%f,%f,%f,%f,%f", &drag[0], &drag[1], &drag[2], &drag[3], &drag[4], &drag[5]) != 6) {
      std::fprintf(stderr, "play: --drag takes X0,Y0,X1,Y1,START,END\n");
      return 2;
    }

    bool running = true, paused = false;
    float savedTimeScale = 1;
    int frame = 0;
    auto last = std::chrono::steady_clock::now();
    while (running) {
      int winW = 0, winH = 0, fbw = 0, fbh = 0;
      SDL_GetWindowSize(w.window, &winW, &winH);
      SDL_GL_GetDrawableSize(w.window, &fbw, &fbh);
      // On high-density displays these two differ. Mouse events and --drag are in window units,
      // while FeedFrame and the drawing take pixels.
      Vec2 window{float(winW), float(winH)}, pixels{float(fbw), float(fbh)};
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        rumble.HandleEvent(e);
        // The pass still finishes: the step loop tests running and takes no step, but one last
        // picture is drawn.
        if (e.type == SDL_QUIT) running = false;
        // A held key sends repeats, so only the first press toggles the pause.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) {
          // Pausing stops scaled time and writes the profile now, as a phone app does
          // when it goes to the background.
          paused = !paused;
          if (paused) {
            // Saved rather than taken to be 1, so that resuming brings back whatever scale was set
            // before.
            savedTimeScale = ctx.time().timeScale;
            ctx.time().timeScale = 0;
            // No event reaches the feeder during the pause, so a finger or key lifted meanwhile
            // would go unseen and stay down after it.
            input.ReleaseAll();
            ctx.stores().Commit();
            ctx.stores().Checkpoint();
          } else {
            ctx.time().timeScale = savedTimeScale;
          }
          // The Esc press that toggles the pause is not passed on to the game.
          continue;
        }
        if (!paused) input.HandleEvent(e, window, pixels);
      }
      if (scripted && !paused) {
        // The slide's progress: with START 30, k is 0 up to frame 30, 0.5 on frame 35 and 1 from
        // frame 40 on.
        float f = float(frame), k = std::clamp((f - drag[4]) / 10.f, 0.f, 1.f);
        Vec2 at{drag[0] + (drag[2] - drag[0]) * k, drag[1] + (drag[3] - drag[1]) * k};
        // From window units counted from the top to pixels counted from the bottom. In a 720x1280
        // window with 1440x2560 pixels, (360, 320) becomes (720, 1920). The maximum with 1 avoids
        // dividing by a zero-sized window.
        at = Vec2{at.x * pixels.x / std::max(1.f, window.x), pixels.y - at.y * pixels.y / std::max(1.f, window.y)};
        // The call on frame END passes false and lifts the finger. Outside START to END nothing is
        // sent.
        if (f >= drag[4] && f <= drag[5]) input.ScriptedTouch(f < drag[5], at);
      }
      auto now = std::chrono::steady_clock::now();
      // Runs with a frame count use a fixed 60 Hz step, so the game time they cover does not
      // depend on the machine's speed.
      float real = o.frames > 0 ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
      last = now;

      auto t0 = std::chrono::steady_clock::now();
      // Each step gets the full frame time, so a speed of 4 plays four times as fast. A paused
      // game still runs one engine frame, at time scale 0 and without the game's own calls around
      // it.
      int steps = paused ? 1 : std::max(1, o.speed);
      for (int i = 0; i < steps && running; ++i) {
        input.FeedFrame(pixels);
        if (!paused) game.BeforeFrame();
        // After FeedFrame, so this frame's input lands in its own line, and before RunFrame, so
        // the scale written is the one the engine is about to use.
        if (recorder.ok()) recorder.Frame(real, ctx.time().timeScale, paused);
        ctx.RunFrame(real);
        if (!paused) game.AfterFrame();
        if (ctx.quitRequested) running = false;
      }
      auto t1 = std::chrono::steady_clock::now();

      glViewport(0, 0, fbw, fbh);
      scene.Draw(fbw, fbh);
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      // Pixels per window unit, 1440 / 720 = 2 for example, with 1 standing in when the window has
      // no width.
      float pointScale = winW > 0 ? float(fbw) / float(winW) : 1.f;
      Vec3 player;
      ui.SetKeepClear(scene.playerAt(player), player);
      ui.Draw(ImGui::GetBackgroundDrawList(), pixels, pointScale, scene.camera());
      bursts.Draw(ImGui::GetBackgroundDrawList(), pixels, pointScale, scene.camera());
      TutorialDrawer::Draw(ImGui::GetBackgroundDrawList(), pixels, pointScale, scene.camera(), ui, ctx.time().unscaledTime);
      if (paused) DrawPause(ui, window);
      ImGui::Render();
      uiRenderer.Render(ImGui::GetDrawData());
      rumble.Play(ctx.haptics());
      ++frame;
      bool done = o.frames > 0 && frame >= o.frames;
      if (o.frames > 0) glFinish();  // scripted runs time the whole frame, GPU work included
      auto t2 = std::chrono::steady_clock::now();
      clock.Add(std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count(), shapes.drawCalls() + uiRenderer.drawCalls(),
                shapes.instances(), ui.itemsDrawn());
      if (done) {
        // Taken before the swap, after which the back buffer's contents are undefined.
        if (!o.screenshot.empty() && !WriteScreenshot(o.screenshot, fbw, fbh)) code = 1;
        running = false;
      }
      SDL_GL_SwapWindow(w.window);
    }
    if (o.frames > 0) {
      int fbw = 0, fbh = 0;
      SDL_GL_GetDrawableSize(w.window, &fbw, &fbh);
      clock.Print(fbw, fbh, scene.renderersDrawn(), scene.figuresDrawn());
    }
    game.Finish();
    ctx.Quit();
    // Asked after Finish and Quit, so that a commit failing during either still changes the exit
    // code.
    if (ctx.stores().commitFailing()) {
      // The window played on, but the profile does not hold it: say so, and fail.
      std::fprintf(stderr, "play: %s; progress since the last written frame is lost\n", ctx.stores().commitError().c_str());
      code = 1;
    }
  }
  // These release GL objects and need the context alive. It is, because w deletes it only when
  // this function returns.
  shapes.Shutdown();
  uiRenderer.Shutdown();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  return code;
}
