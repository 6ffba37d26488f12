// The activation of a building that needs nothing else: runs the callbacks wired to it in
// content (`events`, in list order), then tells code listeners. An empty list does nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "building/IActivation.h"
#include "game/Event.h"
#include "platform/core/Component.h"

struct RecordInfo;

class DefaultActivator : public Component, public IActivation {
  NC_CLASS(DefaultActivator)
 public:
  // One wired callback: what to do to which object.
  struct Call {
    enum class Action : int32_t {
      Show = 0,        // show the object
      Hide = 1,        // hide it
      PlayEffect = 2,  // play its particle effect
      Activate = 3,    // activate its first activatable component (another building part)
    };
    Ref<GameObject> target;
    Action action = Action::Show;
    static const RecordInfo& StaticRecord();
  };

  std::vector<Call> events;
  Event<> OnActivated;  // code listeners, after the wired callbacks

  void Activate() override;

 private:
  bool _activating = false;
};

const EnumInfo& DescribeEnum(DefaultActivator::Call::Action);
