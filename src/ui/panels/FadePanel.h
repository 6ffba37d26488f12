// The full-screen transition behind faded state changes: covers the screen, runs the
// closed step, clears, runs the finish step, then lets touches through again.
//   VerticalFade   fullImage's alpha 0 -> 1 over fadeDuration, closed step, 1 -> 0
//   HorizontalFade shutters left/right from x = -/+780 to 0 in 0.25 s, closed step, 0.15 s, back
//   Grow           growImage scale 0 -> 50 over fadeDuration/2 (OutCirc), closed step,
//                  one frame, back to 0 over fadeDuration/2
#pragma once
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"

class CanvasGroup;
class Image;
class RectTransform;

namespace UI::Panels {

class FadePanel : public Component {
  NC_CLASS(FadePanel)
 public:
  enum class FadeType : int32_t { VerticalFade = 0, HorizontalFade = 1, Grow = 2 };

  Ref<RectTransform> left;
  Ref<RectTransform> right;
  Ref<Image> fullImage;
  Ref<Image> growImage;
  FadeType fadeType = FadeType::VerticalFade;
  float fadeDuration = 0.5f;

  void PlayFadeAnimation(std::function<void()> onClosedCallback, std::function<void()> onFinishCallBack = {});
  void SetCanvas(bool open);

  void Awake() override;

 private:
  void Finish(const std::function<void()>& onFinish);
  Ref<CanvasGroup> _canvasGroup;
};

const EnumInfo& DescribeEnum(FadePanel::FadeType);

}  // namespace UI::Panels
