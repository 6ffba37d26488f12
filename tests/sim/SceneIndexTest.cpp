// The bot's index of the scene: after any change to the scene it hands out exactly what a
// walk of the shown scene finds, in walk order, and walks the scene again only when the
// listed objects moved or the scene's components changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "sim/SceneIndex.h"

namespace {

class IndexLamp : public Component {
  NC_CLASS(IndexLamp)
};
NC_REGISTER(IndexLamp, Component) {}

class IndexBigLamp : public IndexLamp {  // found as a lamp too
  NC_CLASS(IndexBigLamp)
};
NC_REGISTER(IndexBigLamp, IndexLamp) {}

class IndexSign : public Component {
  NC_CLASS(IndexSign)
};
NC_REGISTER(IndexSign, Component) {}

// The reference answer: a fresh walk of the roots in order, taking each root's components in the
// order GetComponentsInChildren gives them. Handles are collected so a comparison checks both
// which objects were found and their order.
template <class T>
std::vector<Handle> Walked(Scene& scene, bool includeInactive) {
  std::vector<Handle> out;
  for (GameObject* root : scene.roots())
    for (T* c : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(c->handle());
  return out;
}

// Asks the index for the same list in the same form as Walked. The caller must pair T with the
// number of its kind: 0 for IndexLamp and 1 for IndexSign, the order in which Kinds names them
// below.
template <class T>
std::vector<Handle> Listed(const SceneIndex& index, size_t kind, bool includeInactive) {
  std::vector<Ref<T>> refs;
  index.Collect(kind, refs, includeInactive);
  std::vector<Handle> out;
  for (auto& r : refs) out.push_back(r.handle());
  return out;
}

}  // namespace

TEST(SceneIndex, HandsOutWhatAWalkFindsAndWalksAgainOnlyWhenListedObjectsMove) {
  Context ctx;
  Scene& scene = ctx.scene();
  // Two rooms of lamps and a sign, a box of plain items, and a hidden shelf.
  GameObject& club = scene.CreateObject("Club");
  GameObject& roomA = scene.CreateObject("RoomA", &club.transform());
  GameObject& roomB = scene.CreateObject("RoomB", &club.transform());
  GameObject& box = scene.CreateObject("Box", &club.transform());
  // The two rooms fill this in turn, so even places are RoomA's and odd ones RoomB's: lamps[1] is
  // LampB0, lamps[3] is LampB1 and lamps[4] is LampA2.
  std::vector<GameObject*> lamps;
  for (int i = 0; i < 3; ++i) {
    lamps.push_back(&scene.CreateObject("LampA" + std::to_string(i), &roomA.transform()));
    lamps.back()->AddComponent<IndexLamp>();
    lamps.push_back(&scene.CreateObject("LampB" + std::to_string(i), &roomB.transform()));
    lamps.back()->AddComponent<IndexBigLamp>();
  }
  // This sign sits on the room itself, so moving RoomB moves a sign along with its lamps.
  roomB.AddComponent<IndexSign>();
  std::vector<GameObject*> items;
  // Items carry neither listed component, so moving them must not cost a walk, even inside a room
  // that holds lamps.
  for (int i = 0; i < 4; ++i) items.push_back(&scene.CreateObject("Item" + std::to_string(i), &box.transform()));
  // Created inactive, so its sign is missing from the shown list and present in the full one until
  // a later change shows it.
  GameObject& shelf = scene.CreateObject("Shelf", &club.transform(), false);
  shelf.AddComponent<IndexSign>();
  ctx.RunFrame(1 / 60.f);

  SceneIndex index(ctx, SceneIndex::Kinds<IndexLamp, IndexSign>());
  index.Refresh();
  const uint64_t built = index.rebuilds();
  GameObject* added = nullptr;
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool walksAgain;
  };
  // The changes build on each other, each one starting from the scene the last one left. LampB0
  // stays hidden from its row onwards, so the shown and full lamp lists keep differing through the
  // moves that follow.
  const Change changes[] = {
      {"nothing", [] {}, false},
      {"a room hidden", [&] { roomA.SetActive(false); }, false},
      {"the room shown again", [&] { roomA.SetActive(true); }, false},
      {"a lamp hidden", [&] { lamps[1]->SetActive(false); }, false},
      {"the hidden shelf shown", [&] { shelf.SetActive(true); }, false},
      {"plain items moved between parents", [&] { items[0]->transform().SetParent(&roomA.transform()); }, false},
      {"plain items reordered", [&] { items[1]->transform().SetSiblingIndex(0); }, false},
      {"a lamp moved to the other room", [&] { lamps[0]->transform().SetParent(&roomB.transform()); }, true},
      {"the rooms swapped", [&] { roomB.transform().SetSiblingIndex(0); }, true},
      {"a lamp reordered within its room", [&] { lamps[4]->transform().SetSiblingIndex(0); }, true},
      {"a room made a root", [&] { roomA.transform().SetParent(nullptr); }, true},
      {"a new lamp",
       [&] {
         added = &scene.CreateObject("LampNew", &box.transform());
         added->AddComponent<IndexLamp>();
       },
       true},
      {"a lamp destroyed", [&] { scene.Destroy(*lamps[3]); }, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Taken anew for each change, so the count below belongs to that change alone.
    uint64_t before = index.rebuilds();
    c.apply();
    ctx.RunFrame(1 / 60.f);  // a destroyed object is freed at the end of the frame
    index.Refresh();
    // Hiding and showing cost no rebuild yet must alter this list at once, so it can't rest on
    // what was active at the last rebuild.
    EXPECT_EQ(Listed<IndexLamp>(index, 0, false), Walked<IndexLamp>(scene, false));
    EXPECT_EQ(Listed<IndexSign>(index, 1, false), Walked<IndexSign>(scene, false));
    EXPECT_EQ(Listed<IndexLamp>(index, 0, true), Walked<IndexLamp>(scene, true));
    IndexSign* first = index.First<IndexSign>(1, true);
    std::vector<Handle> all = Walked<IndexSign>(scene, true);
    // Calling front() on an empty list is undefined, so the test stops here first. RoomB's sign
    // and the shelf's are never destroyed, so two are expected.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(first ? first->handle() : Handle{}, all.front());
    // Exactly one walk is allowed even when a change does several things, as the new lamp does by
    // creating an object and then adding its component.
    EXPECT_EQ(index.rebuilds() - before, c.walksAgain ? 1u : 0u);
  }
  // Six of the thirteen changes ask for a walk, so the count ends six above the first build when
  // each row holds.
  EXPECT_GT(index.rebuilds(), built);
}
