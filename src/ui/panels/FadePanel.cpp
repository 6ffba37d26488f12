/*
 * Covers the screen, runs a callback while it is covered, then uncovers it and runs a second one.
 * PlayFadeAnimation picks one of three tween animations by `fadeType`, and each calls `closed` at
 * full cover and `finish` at the end. The canvas group is opened before the animation and closed
 * by Finish, so touches are blocked in between. If the needed pieces are missing, both callbacks
 * run at once.
 */
#include "ui/panels/FadePanel.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/base/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/schedule/Sequence.h"
#include "platform/base/Time.h"
#include "platform/schedule/Tween.h"

namespace UI::Panels {

NC_ENUM_DEFINE(FadePanel::FadeType, {"VerticalFade", 0}, {"HorizontalFade", 1}, {"Grow", 2})

NC_REGISTER(FadePanel, Component) {
  b.Field("left", &FadePanel::left);
  b.Field("right", &FadePanel::right);
  b.Field("fullImage", &FadePanel::fullImage);
  b.Field("growImage", &FadePanel::growImage);
  b.Field("fadeType", &FadePanel::fadeType);
  b.Field("fadeDuration", &FadePanel::fadeDuration);
}

// Must come before the first fade, or SetCanvas finds no group and changes nothing.
void FadePanel::Awake() { _canvasGroup = GetComponent<CanvasGroup>(); }

void FadePanel::SetCanvas(bool open) {
  if (CanvasGroup* g = _canvasGroup.Get()) {
    g->alpha = open ? 1.f : 0.f;
    g->blocksRaycasts = open;
  }
}

// The callback runs while touches are still blocked; the canvas is let go only afterwards.
void FadePanel::Finish(const std::function<void()>& onFinish) {
  if (onFinish) onFinish();
  SetCanvas(false);
}

void FadePanel::PlayFadeAnimation(std::function<void()> onClosed, std::function<void()> onFinish) {
  SetCanvas(true);
  Ref<FadePanel> self = this;
  // The caller's `onFinish` still runs if this panel is destroyed during the animation.
  auto finish = [self, onFinish] {
    if (FadePanel* f = self.Get()) f->Finish(onFinish);
    else if (onFinish) onFinish();
  };
  auto closed = [onClosed] {
    if (onClosed) onClosed();
  };
  switch (fadeType) {
    case FadeType::VerticalFade: {
      Image* image = fullImage.Get();
      // Leaving the switch leads to the unfaded path at the end of the method.
      if (!image) break;
      image->gameObject().SetActive(true);
      Ref<Image> img = image;
      float d = fadeDuration;
      auto setAlpha = [img](float a) {
        if (Image* i = img.Get()) i->color.a = a;
      };
      // Takes the full `fadeDuration` each way, so a setting of 1 lasts 2 s in all, where Grow
      // lasts about 1 s.
      tween::Value(*image, 0.f, 1.f, d, setAlpha).OnComplete([img, d, setAlpha, closed, finish] {
        closed();
        if (Image* i = img.Get()) tween::Value(*i, 1.f, 0.f, d, setAlpha).OnComplete(finish);
      });
      return;
    }
    case FadeType::HorizontalFade: {
      RectTransform* l = left.Get();
      RectTransform* r = right.Get();
      if (!l || !r) break;
      // Both halves are put back outside first, so each run starts from the same place wherever
      // the last one left them.
      l->SetAnchoredPosition({-780, 0});
      r->SetAnchoredPosition({780, 0});
      auto to = [](RectTransform& rt, Vec2 target) {
        // The tween reads and writes through a Ref, so a half destroyed midway is simply passed
        // over.
        Ref<RectTransform> ref = rt;
        return tween::To(
            rt, [ref] { return ref ? ref->AnchoredPosition() : Vec2(0, 0); },
            [ref](Vec2 v) {
              if (RectTransform* x = ref.Get()) x->SetAnchoredPosition(v);
            },
            target, 0.25f);
      };
      // Ignores `fadeDuration`: 0.25 s to close, 0.15 s held shut and 0.25 s to open, 0.65 s
      // together. `closed` runs as the halves meet, so the change happens behind them.
      tween::NewSequence()
          .Append(to(*l, {0, 0}))
          .Join(to(*r, {0, 0}))
          .AppendCallback(closed)
          .AppendInterval(0.15f)
          .Append(to(*l, {-780, 0}))
          .Join(to(*r, {780, 0}))
          .SetTarget(*this)
          .OnComplete(finish);
      return;
    }
    case FadeType::Grow: {
      Image* image = growImage.Get();
      if (!image) break;
      float half = fadeDuration * 0.5f;
      Transform& t = image->transform();
      t.localScale = Vec3(0);
      Ref<Transform> tr = t;
      tween::Scale(t, 50.f, half).SetEase(Ease::OutCirc).OnComplete([tr, half, closed, finish] {
        closed();
        // Holds full cover for about one more frame after `closed` before shrinking. If the image
        // is gone by then, `finish` is called directly, as otherwise the canvas would go on
        // blocking touches.
        tween::DelayedCall(Ctx().time().deltaTime, [tr, half, finish] {
          if (Transform* x = tr.Get()) tween::Scale(*x, 0.f, half).OnComplete(finish);
          else finish();
        });
      });
      return;
    }
  }
  // A transition whose pieces are missing in content still carries the change out.
  Ctx().log().Error("FadePanel on " + gameObject().Path() + ": the pieces of its fade type are not set; the change runs without a fade");
  // Here both callbacks have run before PlayFadeAnimation returns, unlike in the animated cases,
  // where they come later.
  closed();
  finish();
}

}  // namespace UI::Panels
