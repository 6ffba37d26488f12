/*
 * Drives a radial image from a zone's two events: OnActivate starts a fill tween, OnDeactivate
 * cancels it and zeroes the image.
 */
#include "building/ActivationCircle.h"

#include "building/PlayerActivatedObject.h"
#include "platform/ui/Image.h"
#include "platform/schedule/Tween.h"

NC_REGISTER(ActivationCircle, Component) {
  b.Field("playerActivatedObject", &ActivationCircle::playerActivatedObject);
  b.Field("circleImage", &ActivationCircle::circleImage);
}

void ActivationCircle::Start() {
  PlayerActivatedObject* zone = playerActivatedObject.Get();
  if (!zone) return;
  // The handlers capture a Ref instead of this, so an event raised after the circle is destroyed
  // finds nothing and does nothing.
  Ref<ActivationCircle> self = this;
  zone->OnActivate.Subscribe([self] {
    if (ActivationCircle* c = self.Get()) c->Fill();
  });
  zone->OnDeactivate.Subscribe([self] {
    if (ActivationCircle* c = self.Get()) c->Empty();
  });
}

void ActivationCircle::Fill() {
  Image* image = circleImage.Get();
  if (!image) return;
  Ref<Image> ref = image;
  tween::To(
      *image, [ref] { return ref ? ref->fillAmount : 0.f; },
      [ref](float v) {
        if (Image* i = ref.Get()) i->fillAmount = v;
      },
      1.f, 1.5f);
}

void ActivationCircle::Empty() {
  Image* image = circleImage.Get();
  if (!image) return;
  // Killed before the reset, since a fill still running would write its own value over the zero.
  tween::KillTweensOf(*image);
  image->fillAmount = 0;
}
