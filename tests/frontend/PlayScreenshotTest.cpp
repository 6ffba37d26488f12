// The desktop game under a virtual X server: it must draw the club, the money counter and
// follow the player, at phone size. Software GL makes these runs a few seconds each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

#include "building/BuildableArea.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/view/Camera.h"
#include "sim/GameBoot.h"
#include "ui/GenericInGameResourceUI.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
  // Distinct colours in a box, 5 bits a channel so tiny shading noise does not count.
  size_t Colours(int x0, int y0, int x1, int y1) const {
    std::set<unsigned> seen;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = At(x, y);
        seen.insert(unsigned(p[0] >> 3) << 10 | unsigned(p[1] >> 3) << 5 | unsigned(p[2] >> 3));
      }
    return seen.size();
  }
  size_t BrightPixels(int x0, int y0, int x1, int y1) const {
    size_t n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = At(x, y);
        n += p[0] > 230 && p[1] > 230 && p[2] > 230;
      }
    return n;
  }
};

Picture Load(const fs::path& file) {
  Picture pic;
  int n = 0;
  unsigned char* data = stbi_load(file.c_str(), &pic.w, &pic.h, &n, 3);
  if (!data) return pic;
  pic.rgb.assign(data, data + size_t(pic.w) * size_t(pic.h) * 3);
  stbi_image_free(data);
  return pic;
}

double DifferentFraction(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h || a.rgb.empty()) return 1;
  size_t diff = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3)
    diff += std::abs(int(a.rgb[i]) - int(b.rgb[i])) + std::abs(int(a.rgb[i + 1]) - int(b.rgb[i + 1])) +
                std::abs(int(a.rgb[i + 2]) - int(b.rgb[i + 2])) > 24;
  return double(diff) / double(a.rgb.size() / 3);
}

// The club as `play` boots it, run headless here for the same frames, so a test knows
// where a thing of the scene must appear in the shot: the camera's projection of it.
class Headless {
 public:
  Headless(const std::string& content, int frames) {
    _ctx.input().SetScreen(Vec2(720, 1280), 160);
    _ok = BootGame(_ctx, std::string(NC_SOURCE_DIR) + "/" + content);
    for (int i = 0; _ok && i < frames; ++i) _ctx.RunFrame(1.f / 60.f);
  }
  ~Headless() { _ctx.Quit(); }
  bool ok() const { return _ok; }
  Context& ctx() { return _ctx; }
  GameObject* Find(const std::string& name) {
    std::vector<GameObject*> open(_ctx.scene().roots().begin(), _ctx.scene().roots().end());
    while (!open.empty()) {
      GameObject* o = open.back();
      open.pop_back();
      if (o->name == name) return o;
      for (Transform* c : o->transform().children()) open.push_back(&c->gameObject());
    }
    return nullptr;
  }
  static Vec3 ChildPosition(GameObject& o, const std::string& name) {
    for (Transform* c : o.transform().children())
      if (c->gameObject().name == name) return c->position();
    ADD_FAILURE() << o.name << " has no child " << name;
    return o.transform().position();
  }
  // Pixels from the top-left of the shot; z < 0 behind the camera.
  Vec3 Project(const Vec3& world) {
    Camera* cam = Camera::main();
    if (!cam) return Vec3(-1, -1, -1);
    Vec3 p = cam->WorldToScreenPoint(world, Vec2(720, 1280));
    return Vec3(p.x, 1280 - p.y, p.z);
  }

 private:
  Context _ctx;
  bool _ok = false;
};

class PlayScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0)
        << "xvfb-run is missing: ./club test installs it (package xvfb)";
    _dir = fs::temp_directory_path() / ("nc_play_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }

  // Runs `nightclub play` on a fresh profile; returns the exit status.
  int Play(const std::string& name, const std::string& args) {
    std::string supp = std::string(NC_SOURCE_DIR) + "/tests/frontend/lsan.supp";
    // The GL driver's libraries use dynamic TLS that the leak checker's thread scan can
    // misread at exit (a garbage range that crashes its tracer); the scan goes on without
    // following __tls_get_addr.
    std::string cmd = "cd '" + std::string(NC_SOURCE_DIR) + "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0\" " +
                      "LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true mesa_glthread=false LSAN_OPTIONS=suppressions='" + supp +
                      "' xvfb-run -a -s '-screen 0 720x1280x24' '" + std::string(NC_BINARY) + "' play " + args +
                      " --screenshot '" + (_dir / (name + ".png")).string() + "' --save '" +
                      (_dir / (name + ".db")).string() + "' > '" + (_dir / (name + ".log")).string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    if (rc != 0) std::fprintf(stderr, "%s\n", Log(name).c_str());
    return rc;
  }
  std::string Log(const std::string& name) const {
    std::string text;
    if (FILE* f = std::fopen((_dir / (name + ".log")).c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  }
  Picture Shot(const std::string& name) const { return Load(_dir / (name + ".png")); }

  fs::path _dir;
};

TEST_F(PlayScreenshot, BotClubIsDrawnAndTheViewFollowsThePlayer) {
  // Same seed and frames; the second run also drags the joystick up from frame 130.
  ASSERT_EQ(Play("still", "--bot greedy --frames 240"), 0);
  ASSERT_EQ(Play("moved", "--bot greedy --frames 240 --drag 360,900,360,760,130,240"), 0);
  Picture still = Shot("still"), moved = Shot("moved");
  ASSERT_EQ(still.w, 720);
  ASSERT_EQ(still.h, 1280);
  EXPECT_GT(still.Colours(0, 0, still.w, still.h), 150u) << "a flat or empty frame";
  // The money counter sits along the top: its icon and figures make that band busy.
  EXPECT_GT(still.Colours(0, 0, still.w, 140), 20u) << "the money counter area is empty";
  EXPECT_GT(still.BrightPixels(0, 0, still.w, 140), 60u) << "no counter figures drawn";
  EXPECT_GT(DifferentFraction(still, moved), 0.05) << "walking the player did not change the view";
  EXPECT_NE(Log("moved").find("play: 240 frames at 720x1280"), std::string::npos) << Log("moved");
}

TEST_F(PlayScreenshot, FixtureShowsFiguresItemsBoardsButtonsAndConfetti) {
  ASSERT_EQ(Play("fixture", "--content tests/frontend/fixture --frames 20"), 0);
  Picture p = Shot("fixture");
  ASSERT_EQ(p.w, 720);
  ASSERT_EQ(p.h, 1280);
  EXPECT_GT(p.Colours(0, 0, p.w, p.h), 300u);
  // The fixture's counter reads "1250" in white over a dark plate at the top centre.
  EXPECT_GT(p.BrightPixels(200, 60, 520, 170), 300u);
  // The price board over the pad is projected to the lower left and shows "250".
  EXPECT_GT(p.BrightPixels(0, 900, 360, 1150), 150u);
  // Figures: the player's blue shirt is lit near the middle of the screen.
  size_t blue = 0;
  for (int y = 400; y < 800; ++y)
    for (int x = 200; x < 520; ++x) {
      const unsigned char* c = p.At(x, y);
      blue += c[2] > 150 && c[2] > c[0] + 60 && c[1] > 60;
    }
  EXPECT_GT(blue, 400u) << "the player figure is missing";
  // The bartender, the seated customer, the dancer, the player, and the dealer whose
  // animation is off: it still stands there as a figure, not as a bare capsule.
  EXPECT_NE(Log("fixture").find("5 figures"), std::string::npos) << Log("fixture");
  // The screen canvas's confetti (vivid green, its rectangle centred at 620,700) bursts
  // around its rectangle, over the club.
  size_t confetti = 0;
  for (int y = 450; y < 850; ++y)
    for (int x = 420; x < 720; ++x) {
      const unsigned char* c = p.At(x, y);
      confetti += c[1] > 200 && c[0] < 90 && c[2] < 110;
    }
  EXPECT_GT(confetti, 60u) << "the screen canvas's particles are not drawn";
}

TEST_F(PlayScreenshot, DemandBubblesAreDrawnWhereTheirCustomersAreAndNeverCutByTheTop) {
  Headless scene("tests/frontend/fixture", 20);
  ASSERT_TRUE(scene.ok());
  GameObject* near = scene.Find("Waiting");
  GameObject* far = scene.Find("FarWaiting");
  ASSERT_TRUE(near && far);
  Vec3 at = scene.Project(Headless::ChildPosition(*near, "Bubble"));
  Vec3 above = scene.Project(Headless::ChildPosition(*far, "Bubble"));
  ASSERT_GT(at.z, 0);
  ASSERT_TRUE(at.x > 60 && at.x < 660 && at.y > 160 && at.y < 1220) << at.x << "," << at.y;
  // The far customer stands at the top edge: its bubble as projected would be cut.
  ASSERT_LT(above.y, 40) << "the fixture's far bubble is not at the top edge: " << above.y;
  ASSERT_GT(scene.Project(far->transform().position()).y, 60) << "the far customer is off the screen";
  ASSERT_TRUE(above.x > 60 && above.x < 660);

  ASSERT_EQ(Play("bubbles", "--content tests/frontend/fixture --frames 20"), 0);
  Picture p = Shot("bubbles");
  ASSERT_EQ(p.w, 720);
  // The bubble is white: its centre band is bright where the camera puts it, and a
  // stretch of floor to its side is not.
  int x = int(at.x), y = int(at.y);
  EXPECT_GT(p.BrightPixels(x - 40, y - 30, x + 40, y + 30), 600u) << "no bubble at " << x << "," << y;
  EXPECT_LT(p.BrightPixels(x - 40, y + 140, x + 40, y + 200), 100u) << "the floor below the bubble is bright";
  // The far one slid down whole: bright at the top of the screen above its customer.
  int fx = int(above.x);
  EXPECT_GT(p.BrightPixels(fx - 40, 8, fx + 40, 50), 600u) << "the bubble at the top edge is missing or cut";
}

TEST_F(PlayScreenshot, ABubbleInFrontOfThePlayerLetsThePlayerShowThrough) {
  Headless scene("tests/frontend/fixture", 20);
  ASSERT_TRUE(scene.ok());
  GameObject* player = scene.Find("Player");
  GameObject* front = scene.Find("InFront");
  ASSERT_TRUE(player && front);
  // The player's chest (0.6 of its 1.8 height) and the bubble of the customer in front of
  // it land on the same spot.
  Vec3 chest = scene.Project(player->transform().position() + Vec3(0, 1.08f, 0));
  Vec3 bubble = scene.Project(Headless::ChildPosition(*front, "Bubble"));
  ASSERT_LT(std::abs(chest.x - bubble.x) + std::abs(chest.y - bubble.y), 20.f) << "the fixture's bubble is not over the player";

  ASSERT_EQ(Play("front", "--content tests/frontend/fixture --frames 20"), 0);
  Picture p = Shot("front");
  ASSERT_EQ(p.w, 720);
  // The player's blue shirt still shows where the white bubble lies over it.
  size_t blue = 0;
  for (int y = int(chest.y) - 12; y < int(chest.y) + 12; ++y)
    for (int x = int(chest.x) - 12; x < int(chest.x) + 12; ++x) {
      const unsigned char* c = p.At(x, y);
      blue += c[2] > 150 && c[2] > c[0] + 60;
    }
  EXPECT_GT(blue, 150u) << "the bubble hides the player at " << chest.x << "," << chest.y;
}

TEST_F(PlayScreenshot, TheStartScreenShowsTheClubAndTheFirstPadsPrice) {
  // The menu's camera frames the club: the open pad's price board is on the screen.
  Headless club("content", 120);
  ASSERT_TRUE(club.ok());
  BuildableArea* open = nullptr;
  for (GameObject* root : club.ctx().scene().roots())
    for (BuildableArea* pad : root->GetComponentsInChildren<BuildableArea>())
      if (!pad->isCreated()) open = pad;
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->inGameResourceUI.Get());
  Vec3 board = club.Project(open->inGameResourceUI->transform().position());
  ASSERT_GT(board.z, 0);
  EXPECT_TRUE(board.x > 40 && board.x < 680 && board.y > 40 && board.y < 1240) << board.x << "," << board.y;

  ASSERT_EQ(Play("start", "--frames 120"), 0);
  Picture p = Shot("start");
  ASSERT_EQ(p.w, 720);
  // The price digits are white on the board's dark plate.
  int x = int(board.x), y = int(board.y);
  size_t bright = p.BrightPixels(std::max(0, x - 60), std::max(0, y - 25), std::min(720, x + 60), std::min(1280, y + 25));
  EXPECT_GT(bright, 25u) << "no price text at " << x << "," << y;
}

TEST_F(PlayScreenshot, BadDragIsRefused) {
  EXPECT_NE(Play("bad", "--content tests/frontend/fixture --frames 2 --drag 1,2,3"), 0);
  EXPECT_NE(Log("bad").find("--drag takes"), std::string::npos) << Log("bad");
}

}  // namespace
