#include "sim/Bot.h"

#include "game/GameManager.h"
#include "platform/ui/Button.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "sim/GreedyBot.h"
#include "ui/UIManager.h"
#include "ui/panels/MenuPanel.h"

namespace {

// Only taps to start, like a person who then puts the phone down.
class IdleBot : public Bot {
 public:
  explicit IdleBot(Context& ctx) : _tap(ctx) {}
  void BeforeFrame() override { _tap.BeforeFrame(); }
  const std::string& activity() const override { return _activity; }

 private:
  TapToStart _tap;
  const std::string _activity = "idle";
};

}  // namespace

TapToStart::TapToStart(Context& ctx) : _ctx(ctx) {}

bool TapToStart::BeforeFrame() {
  if (_fingerDown) {  // lift the finger the frame after it went down: a tap
    _ctx.input().FeedTouch(0, Input::TouchPhase::Ended, _at);
    _fingerDown = false;
    return true;
  }
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->CurrentGameState() != GameState::Menu) return false;
  UI::UIManager* ui = UI::UIManager::Instance();
  UI::Panels::MenuPanel* menu = ui ? ui->menuPanel.Get() : nullptr;
  Button* button = menu ? menu->tapToStartButton.Get() : nullptr;
  if (!button || !button->gameObject().activeInHierarchy() || !button->IsInteractable()) return true;
  auto* rect = button->GetComponent<RectTransform>();
  if (!rect) return true;
  Ui::Refresh();
  Vec3 c[4];
  rect->GetWorldCorners(c);
  Vec2 centre((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
  // Press only where a real touch would reach the button (the panel may still be fading in).
  if (Ui::ButtonAt(centre) != button) return true;
  _at = centre;
  _ctx.input().FeedTouch(0, Input::TouchPhase::Began, _at);
  _fingerDown = true;
  return true;
}

std::unique_ptr<Bot> Bot::Make(const std::string& name, Context& ctx) {
  if (name == "idle") return std::make_unique<IdleBot>(ctx);
  if (name == "greedy") return std::make_unique<GreedyBot>(ctx);
  return nullptr;
}
