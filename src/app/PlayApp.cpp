// nightclub play: the game in a desktop window.
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <chrono>
#include <cstdio>

#include "app/Gl.h"
#include "app/PlayOptions.h"
#include "app/SceneDrawer.h"
#include "app/Screenshot.h"
#include "app/ShapeRenderer.h"
#include "platform/Context.h"
#include "platform/Time.h"
#include "sim/SimGame.h"
#include "sim/SimOptions.h"
#include "sim/SimStats.h"
#include "sim/Trace.h"

namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ~Window() {
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    // No SDL_Quit: it unloads the X and GL client libraries, whose deliberate allocations
    // then show up as leaks from unknown modules in sanitizer runs. The process exits next.
  }
};

}  // namespace

int RunPlay(const PlayOptions& o) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "play: cannot start the video system: %s\n", SDL_GetError());
    return 1;
  }
  Window w;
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
  SDL_GL_SetSwapInterval(o.frames > 0 ? 0 : 1);  // scripted runs go as fast as they can

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(w.window, w.gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  ShapeRenderer shapes;
  if (!shapes.Init()) return 1;

  int code = 0;
  {
    SimOptions so;
    so.content = o.content;
    so.save = o.save;
    so.seed = o.seed;
    so.bot = o.bot.empty() ? "none" : o.bot;
    ContextOptions co;
    co.seed = o.seed;
    co.headless = false;
    co.savePath = o.save.empty() ? DefaultSavePath() : o.save;
    co.logPath = co.savePath + ".log";
    Context ctx(co);
    if (!SimGame::StoresUsable(ctx)) return 1;
    Trace trace("");
    SimStats stats;
    SimGame game(ctx, so, trace, stats);
    if (!game.Load()) return 1;
    SceneDrawer drawer(ctx, shapes);

    bool running = true, paused = false;
    int frame = 0;
    auto last = std::chrono::steady_clock::now();
    while (running) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) paused = !paused;
        drawer.HandleEvent(&e);
      }
      int fbw = 0, fbh = 0;
      SDL_GL_GetDrawableSize(w.window, &fbw, &fbh);
      auto now = std::chrono::steady_clock::now();
      float real = o.frames > 0 ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
      last = now;
      if (!paused) {
        for (int i = 0; i < std::max(1, o.speed); ++i) {
          drawer.FeedInput(fbw, fbh);
          game.BeforeFrame();
          ctx.RunFrame(real);
          game.AfterFrame();
        }
      } else {
        drawer.Paused(ctx);
      }
      glViewport(0, 0, fbw, fbh);
      glClearColor(0.08f, 0.06f, 0.12f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      drawer.Draw(fbw, fbh);
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      drawer.DrawUi(fbw, fbh, paused);
      ImGui::Render();
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      ++frame;
      if (o.frames > 0 && frame >= o.frames) {
        if (!o.screenshot.empty() && !WriteScreenshot(o.screenshot, fbw, fbh)) code = 1;
        running = false;
      }
      SDL_GL_SwapWindow(w.window);
    }
    game.Finish();
    ctx.Quit();
  }
  shapes.Shutdown();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  return code;
}
