// Builds the club from a content folder (format: docs/content.md):
//   settings.json      engine settings, kept as plain JSON sections (Settings())
//   templates/**.json  one object tree each, named by its path without ".json"
//   assets/**.json     data assets: a component class with settings on a hidden object
//   scene.json         the scene's objects, plain or instances of templates
// Everything is built under the hidden roots first and checked whole (fields, types,
// references, class rules). Only clean content reaches the scene, in one batch, so its
// components are created in priority order; otherwise nothing of it is kept.
#pragma once
#include <functional>
#include <map>
#include <string>

class ContentEditor;
class ContentReport;
class GameObject;
class Scene;

class ContentLoader {
 public:
  // Loads `dir` into `scene`; false (and the scene as it was) when there was any error.
  // Call between frames: a failed load frees its partial objects at once.
  static bool Load(const std::string& dir, Scene& scene, ContentReport& report);
  // As Load, with `edit` changing the built content after every setting and reference is
  // read and before the class rules check it (the simulator's --set overrides).
  using Edit = std::function<void(ContentEditor&)>;
  static bool Load(const std::string& dir, Scene& scene, ContentReport& report, const Edit& edit);
  // The same reading and checks with nothing kept and no component created.
  static bool Check(const std::string& dir, Scene& scene, ContentReport& report);
  static bool Check(const std::string& dir, Scene& scene, ContentReport& report, const Edit& edit);
  // Check on files held in memory ("scene.json", "templates/Bar.json" -> text), labelled
  // "(memory)/..." in the report; for tools and fuzzing, where a folder costs more than the load.
  static bool CheckFiles(const std::map<std::string, std::string>& files, Scene& scene, ContentReport& report);

  // Frees every template and data asset (scene objects go with Scene::DestroyAll). Call it
  // before the scene goes: the scene's own teardown frees hidden objects without detaching
  // them from their parents first.
  static void Unload(Scene& scene);

  // A loaded template ("Customer", "Rooms/Table") or data asset ("GameData") of the
  // running context; nullptr when there is none.
  static GameObject* FindTemplate(const std::string& name);
  static GameObject* FindAsset(const std::string& name);

  // A section of settings.json as JSON text ("layers", "layerCollision"), "null" when the
  // section is absent; from the last successful Load in the running context.
  static std::string Settings(const std::string& section);
  // The layer number for a layer name of settings.json's "layers"; -1 when unknown.
  static int LayerOf(const std::string& name);
};
