// The root of a UI tree. A screen canvas covers the screen: it drives its own rectangle
// and Transform so that its elements' world coordinates are screen pixels (origin
// bottom-left, z 0), scaled from the reference resolution. A world-space canvas is an
// ordinary object in the scene (boards over pads and customers); its elements are
// rectangles in the world, drawn by the front-end in the 3D pass, and never take touches.
// The canvas object needs a RectTransform.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/ui/RectTransform.h"

class Camera;
class LayoutGroup;

class Canvas : public Component {
  NC_CLASS(Canvas)
 public:
  enum class RenderMode : int32_t { ScreenSpaceOverlay, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int32_t sortingOrder = 0;              // screen canvases: higher draws on top
  Vec2 referenceResolution{720, 1280};   // the layout's design size
  float matchWidthOrHeight = 0.5f;       // 0: scale with the width, 1: with the height
  bool scaleWithScreenSize = true;       // false: one canvas unit is one pixel
  Ref<Camera> worldCamera;               // projections of a world canvas; none: the main camera

  bool isScreenSpace() const { return renderMode == RenderMode::ScreenSpaceOverlay; }
  float ScaleFactor(Vec2 screenSize) const;
  // Screen canvases: places the canvas over a screen of that size (its rectangle and
  // Transform; the UI refresh brings the anchored position into step).
  void ApplyScreen(Vec2 screenSize);
  // Whether ApplyScreen over a screen of that size would leave everything as it is (always
  // so for a world canvas). Only a canvas at the root is answered without placing it again;
  // its own rectangle as of the last refresh.
  bool ScreenAsApplied(Vec2 screenSize) const;
  uint64_t registrationOrder() const { return _registration; }
  // Listed inside another canvas, which now syncs this one's elements (and is told of their
  // changes): should this one be a root again, it lists and syncs them all afresh.
  void ForgetElements() {
    _elementsBuilt = false;
    _synced = false;
  }

  ~Canvas() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // One shown element under the canvas, as the UI refresh lists them: parents before
  // children, so a refresh is one pass over a list instead of a walk of the tree.
  struct Element {
    RectTransform* rect = nullptr;  // may be null: its children are then UI roots
    LayoutGroup* layout = nullptr;
    const Transform* transform = nullptr;  // rect's, kept here: the check reads it first
    Rect own;                       // its rectangle as of its last sync
    int32_t parent = -1;            // index in the list; -1 for the canvas itself
  };

 private:
  friend class Ui;
  // Rebuilt when the subtree's shape changes. Most canvases (the boards over pads and
  // customers) hold a few elements: those live inside the canvas, so a new board allocates
  // nothing for them.
  static constexpr size_t kInlineElements = 12;
  // `room`: every object of the subtree, shown or not (the most it can list until it grows).
  void KeepElements(const std::vector<Element>& list, size_t room);
  Element* elements() { return _elementCount <= kInlineElements ? _inline : _elements.data(); }
  // What every refresh reads comes first, together, ahead of the element room.
  size_t _elementCount = 0;
  uint64_t _elementsVersion = 0;
  bool _elementsBuilt = false;
  // Every element was synced since the list was made, in the rectangle above as kept: a
  // refresh then redoes only what moved (see Ui::RefreshCanvas).
  bool _synced = false;
  // The row of marks (TransformMarks) of the listed elements, in list order: an element's is
  // set by a change of its settings or place, and kept set while its last sync changed
  // something. All clear: nothing has to be checked.
  uint32_t _mark = 0;
  size_t _markRoom = 0;
  // The listed elements holding a layout, whose settings are plain values compared when
  // the mark is clear: -1 when there are more than kept (every element is then checked).
  static constexpr int kKeptLayouts = 4;
  int32_t _layoutAt[kKeptLayouts] = {};
  int32_t _layoutCount = 0;
  // As of a scene shape: whether a canvas above holds this one (it is then refreshed with
  // it), its own rectangle and its parent's.
  bool _nestedKnown = false;
  bool _nested = false;
  uint64_t _nestedVersion = 0;
  RectTransform* _ownRect = nullptr;
  const RectTransform* _aboveRect = nullptr;
  const RectTransform* _keptAbove = nullptr;
  Rect _keptAboveRect;
  // The parents that answer held, as of a components version: items moving between stacks
  // elsewhere move the scene's shape every frame, and comparing this chain is cheaper than
  // asking every ancestor for a canvas again. Compared by address, never followed.
  static constexpr int kKeptChain = 12;
  const Transform* _chain[kKeptChain] = {};
  int _chainLength = -1;  // -1: deeper than kept, or not taken
  uint64_t _chainComponents = 0;
  Element _inline[kInlineElements];
  std::vector<Element> _elements;  // larger canvases
  uint64_t _registration = 0;
  struct ScaleInputs {
    Vec2 screen{0, 0};
    Vec2 reference{0, 0};
    float match = 0;
    bool scaleWithScreen = false;
    uint8_t pad[3] = {};  // compared bit for bit: no stray padding
  };
  ScaleInputs _scaleInputs;
  float _scale = 1;
  bool _scaleKnown = false;
};

const EnumInfo& DescribeEnum(Canvas::RenderMode);
