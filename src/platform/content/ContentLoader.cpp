// [SECTION] index
//  Files
//  Objects
//  Templates and instances
//  Data assets
//  References
//  Edits (command-line overrides)
//  Whole-content rules

#include "platform/content/ContentLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/content/ContentEditor.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/content/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
// Files are read keeping key order: the order of components on an object is scene order.
using ojson = nlohmann::ordered_json;

namespace {

// What the last successful load left for the running context.
struct ContentState {
  // Each top-level section of settings.json, kept as its JSON text; Settings() hands the text out
  // and the caller parses it. The "layers" section is here too, besides being decoded into the map
  // below.
  std::map<std::string, std::string> settings;
  std::map<std::string, int> layers;
  std::map<std::string, Ref<GameObject>> templates;
  std::map<std::string, Ref<GameObject>> assets;
};
ContentState& State() { return Ctx().Statics<ContentState>(); }

// JSON pointer escaping of one key.
std::string Esc(const std::string& key) {
  // One pass over the characters, so a "~" written by an escape is never escaped again: "a/b~c"
  // becomes "a~1b~0c".
  std::string s;
  for (char c : key) {
    if (c == '~') s += "~0";
    else if (c == '/') s += "~1";
    else s += c;
  }
  return s;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Searching backwards from position 0 can match only at position 0, so a long string is not
// scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string LastSegment(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// `visiting` holds just the types on the current path from the outermost one. Meeting one of them
// again answers false, which loses nothing: the visit still under way looks at the rest of its
// fields. The type is erased on the way out, so two sibling fields of one type are both examined.
bool HasRefFrom(const TypeDesc& t, std::set<const TypeDesc*>& visiting) {
  if (!visiting.insert(&t).second) return false;  // a record that holds a list of itself
  bool r = false;
  switch (t.kind) {
    case FieldKind::Ref: r = true; break;
    case FieldKind::List: r = HasRefFrom(*t.element, visiting); break;
    case FieldKind::Map: r = HasRefFrom(*t.key, visiting) || HasRefFrom(*t.element, visiting); break;
    case FieldKind::Record:
      for (const FieldInfo& f : t.record->fields) r = r || HasRefFrom(*f.type, visiting);
      break;
    default: break;
  }
  visiting.erase(&t);
  return r;
}

// Fields holding references anywhere inside are decoded in the second pass, when every
// object they may name exists.
bool HasRef(const TypeDesc& t) {
  // Only the answer for the type asked about is stored. An answer reached deeper in the walk may
  // have been cut short by the cycle test, so it must not go into the cache.
  static std::unordered_map<const TypeDesc*, bool> cache;  // type metadata, never changes
  auto it = cache.find(&t);
  if (it != cache.end()) return it->second;
  std::set<const TypeDesc*> visiting;
  bool r = HasRefFrom(t, visiting);
  cache[&t] = r;
  return r;
}

// A place in the content for messages: the file's label and a JSON pointer inside it. At() returns
// a longer copy and leaves the original alone, so one Where can serve many keys: from an empty
// path, At("objects").At(3) gives "/objects/3".
struct Where {
  std::string file;
  std::string path;
  Where At(const std::string& key) const { return {file, path + "/" + Esc(key)}; }
  Where At(size_t i) const { return {file, path + "/" + std::to_string(i)}; }
};

// A field whose decoding waits for the second pass. `value` points into a parsed document, so that
// document must stay alive and unmoved until RunTasks has run; this is why the builder keeps the
// template, asset and scene documents as members.
struct RefTask {
  Component* comp = nullptr;
  const FieldInfo* field = nullptr;
  const ojson* value = nullptr;
  Where where;
  GameObject* base = nullptr;  // "./" starts here; nullptr: at the scene roots
  bool quiet = false;          // a template's task copied to an instance: the template reports
};

// One component to validate, in the order of building. `origin` is nullptr for a component written
// out in a file. For a copy it names the template's component, whose record comes earlier in the
// list, and RunValidators relies on that order.
struct CompRecord {
  Component* comp;
  Where where;
  Component* origin;  // the template's component this one was copied from
};

// One built object and where it came from. `scene` tells objects placed in the scene, copies made
// by instances included, from those of templates and assets. Only the former are counted as
// objects in the report and compared for shared save names, while the object limit looks at the
// whole list.
struct ObjRecord {
  GameObject* obj;
  Where where;
  bool scene;
};

// A template's document and what was built from it. State 2 with a null root means the build was
// tried and gave nothing, and GetTemplate then answers nullptr without trying again. The bases in
// `tasks` point at this template's own objects, so BuildInstance must translate them before an
// instance can use them.
struct TemplateFile {
  std::string name;
  std::string file;
  ojson doc;
  int state = 0;  // 0 not built, 1 building, 2 built
  int height = 0;  // levels of its object tree, the root's included
  GameObject* root = nullptr;
  std::vector<RefTask> tasks;
};

// Hierarchy depth (children, instances, templates inside templates) and object count of
// one content folder; both documented in docs/content.md.
constexpr int kMaxObjectDepth = 64;
constexpr size_t kMaxObjects = 250000;

// Counts one level for as long as the enclosing call lasts, so every return from BuildObject gives
// the level back.
struct DepthScope {
  explicit DepthScope(int& d) : depth(d) { ++depth; }
  ~DepthScope() { --depth; }
  int& depth;
};

// Does one load or check and is then thrown away. Run reads all files, builds objects with their
// plain settings, resolves the references put off meanwhile, lets an edit change the result, and
// validates. It then either moves the objects into the scene or destroys them. Problems are
// reported and building goes on, so one run can show many mistakes. The ContentEditor base is
// private: only the edit given to Run sees the builder through it.
class Builder : private ContentEditor {
 public:
  Builder(const std::string& dir, Scene& scene, ContentReport& report) : _dir(dir), _scene(scene), _report(report) {}
  // Files given in memory instead of a folder (relative path -> text).
  Builder(const std::map<std::string, std::string>& files, Scene& scene, ContentReport& report)
      : _dir("(memory)"), _scene(scene), _report(report), _memory(&files) {}
  // With `keep` false the content is built and validated the same way, but it is discarded even
  // when it has no errors.
  bool Run(bool keep, const ContentLoader::Edit& edit = {});

 private:
  void Err(const Where& w, const std::string& message) { _report.Error(w.file, w.path, message); }
  // The generic form uses forward slashes on every platform, so messages read the same everywhere.
  std::string Label(const std::string& rel) const { return (fs::path(_dir) / rel).generic_string(); }
  bool ReadFile(const std::string& rel, ojson& out);
  bool HasFile(const std::string& rel) const;
  std::vector<std::string> JsonFilesUnder(const std::string& sub);

  void ReadSettings();
  void BuildAssets(const std::string& rel, const ojson& doc);
  void BuildAsset(const ojson& j, const Where& w, const std::string& defaultName);
  TemplateFile* GetTemplate(const std::string& name, const Where& w);
  void BuildTemplate(TemplateFile& t);

  GameObject* BuildObject(const ojson& j, const Where& w, Transform* parent, GameObject* base,
                          std::vector<RefTask>& tasks, const std::string& defaultName, bool treeRoot);
  GameObject* BuildInstance(const ojson& j, const Where& w, Transform* parent, GameObject* base,
                            std::vector<RefTask>& tasks, bool treeRoot);
  std::string ReadName(const ojson& j, const Where& w, const std::string& defaultName);
  void ApplyHeader(GameObject& o, const ojson& j, const Where& w);
  void ApplyTransform(Transform& t, const ojson& v, const Where& w);
  void AddComponents(GameObject& o, const ojson& v, const Where& w, GameObject* base, std::vector<RefTask>& tasks);
  void ApplySettings(Component& c, const ojson& s, const Where& w, GameObject* base, std::vector<RefTask>& tasks);
  void ApplyOverrides(GameObject& copy, const std::string& templateName, const ojson& v, const Where& w,
                      std::vector<RefTask>& tasks);
  void MapCopy(GameObject& original, GameObject& copy, const std::string& rel, const Where& w,
               std::unordered_map<GameObject*, GameObject*>& objects, std::unordered_map<Component*, Component*>& comps);
  void Record(GameObject& o, const Where& w) { _objects.push_back({&o, w, _inScene}); }

  void RunTasks(std::vector<RefTask>& tasks);
  bool ResolveRef(const json& value, const TypeDesc& type, GameObject* base, Handle& out, std::string& error);
  bool FindPath(const std::string& text, GameObject* base, GameObject*& out, std::string& error);
  void RunValidators();
  void WarnSharedSaveNames();
  GameObject* FindObject(const std::string& path, std::string& error) override;
  bool Decode(const TypeDesc& type, void* dst, const json& value, std::vector<fields::DecodeError>& errors) override;
  ContentReport& report() override { return _report; }
  void Discard();

  std::string _dir;
  Scene& _scene;
  ContentReport& _report;
  std::map<std::string, std::string> _settings;
  std::map<std::string, int> _layers;
  // References to a map's elements stay valid as others are added. GetTemplate's pointers and the
  // tasks' pointers into each document depend on that.
  std::map<std::string, TemplateFile> _templates;
  std::map<std::string, GameObject*> _assets;
  std::map<std::string, std::string> _assetFiles;
  std::vector<ojson> _assetDocs;  // kept alive: tasks point into them
  ojson _sceneDoc;
  // Where paths without "./" start. The list fills up while the scene is built, so such a path can
  // be resolved only after pass one.
  std::vector<GameObject*> _sceneRoots;
  std::vector<GameObject*> _created;  // every top-level object built, for discarding
  std::vector<RefTask> _assetTasks;
  std::vector<RefTask> _sceneTasks;
  std::vector<CompRecord> _comps;
  std::vector<ObjRecord> _objects;
  // Copied into each object's record. BuildTemplate clears it for the length of its work and then
  // puts it back.
  bool _inScene = false;
  const std::map<std::string, std::string>* _memory = nullptr;
  int _depth = 0;    // objects being built, outermost first (instances count their template's)
  int _deepest = 0;  // the largest _depth reached
  bool _tooMany = false;
};

// ---- [SECTION] Files --------------------------------------------------------

bool Builder::HasFile(const std::string& rel) const {
  // With an error code the test does not throw: a path that cannot be examined counts as absent.
  std::error_code ec;
  return _memory ? _memory->count(rel) > 0 : fs::exists(fs::path(_dir) / rel, ec);
}

// Reads and parses one file named relative to the content folder. On failure the reason is already
// in the report, so callers just skip the file.
bool Builder::ReadFile(const std::string& rel, ojson& out) {
  std::string text, error;
  if (_memory) {
    auto it = _memory->find(rel);
    if (it == _memory->end()) error = "no such file";
    else text = it->second;
  }
  // Content files are confined like named resources: a link out of the folder is not read.
  if (!error.empty() || (!_memory && !Resources::LoadText(_dir, rel, text, error))) {
    _report.Error(Label(rel), "", error);
    return false;
  }
  // Depth, duplicate keys and numbers are checked on the text: parsed, a duplicate would
  // already have replaced its first value.
  std::string path;
  if (!fields::CheckJsonText(text, error, path)) {
    _report.Error(Label(rel), path, error);
    return false;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // test turns into a message.
  out = ojson::parse(text, nullptr, false);
  if (out.is_discarded()) {
    _report.Error(Label(rel), "", "invalid JSON");
    return false;
  }
  return true;
}

// Returns paths relative to the content folder, not to `sub`, so each can go straight to ReadFile.
// An empty `sub` means the whole folder, and a folder that does not exist gives an empty list.
std::vector<std::string> Builder::JsonFilesUnder(const std::string& sub) {
  std::vector<std::string> out;
  if (_memory) {
    // The slash belongs to the prefix: without it "templates" would also match
    // "templates_old/A.json".
    std::string prefix = sub.empty() ? "" : sub + "/";
    for (auto& [rel, text] : *_memory)
      if (StartsWith(rel, prefix.c_str()) && fs::path(rel).extension() == ".json") out.push_back(rel);
    return out;  // a map is sorted already
  }
  std::error_code ec;
  fs::path root = fs::path(_dir) / sub;
  if (!fs::is_directory(root, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".json" || it->is_directory(ec)) continue;
    // Lexically: following a link here would name its target, not the file in the folder.
    out.push_back((fs::path(sub) / it->path().lexically_relative(root)).lexically_normal().generic_string());
  }
  // Directory iteration has no fixed order. Sorting makes the order of building, and so the order
  // of messages, the same on every run and the same as for files in memory.
  std::sort(out.begin(), out.end());
  return out;
}

// The settings file is optional. It has to be read before any object is built, because ApplyHeader
// looks layer names up in _layers.
void Builder::ReadSettings() {
  if (!HasFile("settings.json")) return;
  ojson doc;
  if (!ReadFile("settings.json", doc)) return;
  Where w{Label("settings.json"), ""};
  if (!doc.is_object()) {
    Err(w, "expected an object of sections");
    return;
  }
  for (auto& [k, v] : doc.items()) _settings[k] = v.dump();
  if (!doc.contains("layers")) return;
  const ojson& layers = doc["layers"];
  if (!layers.is_object()) {
    Err(w.At("layers"), "expected an object of layer names and numbers");
    return;
  }
  for (auto& [name, n] : layers.items()) {
    // The number is compared at 64 bits before it is narrowed to int; otherwise 4294967296 would
    // wrap to layer 0 and be accepted. An unsigned value too large for int64_t turns negative and
    // is refused as well.
    if (!n.is_number_integer() || n.get<int64_t>() < 0 || n.get<int64_t>() > 31) {
      Err(w.At("layers").At(name), "expected a layer number 0..31");
      continue;
    }
    _layers[name] = int(n.get<int64_t>());
  }
}

// ---- [SECTION] Objects ------------------------------------------------------

std::string Builder::ReadName(const ojson& j, const Where& w, const std::string& defaultName) {
  // An empty default means the name is required, as for scene objects, children and the entries of
  // an asset list. A mistake is reported but some name is still returned, so the object is built
  // and its contents are checked in the same run.
  if (!j.contains("name")) {
    if (defaultName.empty()) Err(w, "an object needs a \"name\"");
    return defaultName.empty() ? "(unnamed)" : defaultName;
  }
  const ojson& n = j["name"];
  if (!n.is_string() || n.get<std::string>().empty()) {
    Err(w.At("name"), "expected a non-empty name");
    return "(unnamed)";
  }
  std::string name = n.get<std::string>();
  if (name.find('/') != std::string::npos) Err(w.At("name"), "a name cannot hold \"/\": it separates path parts");
  return name;
}

// Serves plain objects, instances and override patches alike. Only the keys present change
// anything, so an instance keeps its template's tag, layer and transform wherever the file says
// nothing.
void Builder::ApplyHeader(GameObject& o, const ojson& j, const Where& w) {
  if (j.contains("active")) {
    if (j["active"].is_boolean()) o.SetActive(j["active"].get<bool>());
    else Err(w.At("active"), "expected a bool");
  }
  if (j.contains("tag")) {
    if (j["tag"].is_string()) o.tag = j["tag"].get<std::string>();
    else Err(w.At("tag"), "expected a string");
  }
  if (j.contains("layer")) {
    const ojson& l = j["layer"];
    if (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() <= 31) {
      o.layer = int(l.get<int64_t>());
    } else if (l.is_string()) {
      // Names come from settings.json alone. A bad layer there was reported and left out of the
      // map, so using its name is reported here as unknown.
      auto it = _layers.find(l.get<std::string>());
      if (it != _layers.end()) o.layer = it->second;
      else Err(w.At("layer"), "unknown layer " + Quote(l.get<std::string>()) + " (settings.json \"layers\" names them)");
    } else {
      Err(w.At("layer"), "expected a layer number 0..31 or a layer name");
    }
  }
  if (j.contains("transform")) ApplyTransform(o.transform(), j["transform"], w.At("transform"));
}

void Builder::ApplyTransform(Transform& t, const ojson& v, const Where& w) {
  if (!v.is_object()) {
    Err(w, "expected an object with position, rotation (Euler degrees) and scale");
    return;
  }
  // Each key is decoded straight into the transform's own storage, and keys left out keep what
  // they had, which lets an override move an object without touching its rotation. A scale may be
  // one number or a full vector. The value is copied because the decoder takes the json type that
  // does not keep key order.
  for (auto& [k, x] : v.items()) {
    Where kw = w.At(k);
    json value = x;
    fields::Decoder d;
    if (k == "position") d.Decode(*TypeOf<Vec3>(), &t.localPosition, value, kw.path);
    else if (k == "rotation") d.Decode(*TypeOf<Quat>(), &t.localRotation, value, kw.path);
    else if (k == "scale" && value.is_number()) t.localScale = Vec3(value.get<float>());
    else if (k == "scale") d.Decode(*TypeOf<Vec3>(), &t.localScale, value, kw.path);
    else Err(kw, "unknown key " + Quote(k) + " (a transform has position, rotation, scale)");
    for (auto& e : d.errors) Err({w.file, e.path}, e.message);
  }
  t.Moved();  // decoded in place, past the values' own notice
}

// Builds one object and everything below it. `base` is where "./" references start: nullptr for
// the scene, the tree's root inside a template, which `treeRoot` marks. `defaultName` stands in
// for a missing name. nullptr means nothing was built and the reason was reported, apart from
// objects past the count limit, where only the first is reported.
GameObject* Builder::BuildObject(const ojson& j, const Where& w, Transform* parent, GameObject* base,
                                 std::vector<RefTask>& tasks, const std::string& defaultName, bool treeRoot) {
  if (!j.is_object()) {
    Err(w, "expected an object");
    return nullptr;
  }
  // Children and templates inside templates recurse; both limits keep that recursion, and
  // every walk of the hierarchy after it, far from the end of the stack.
  if (_depth >= kMaxObjectDepth) {
    Err(w, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels (children and template instances)");
    return nullptr;
  }
  if (_objects.size() >= kMaxObjects) {
    if (!_tooMany) Err(w, "more than " + std::to_string(kMaxObjects) + " objects; the rest are not built");
    // From here on each further object returns early without a message, so a huge file gives one
    // error instead of thousands.
    _tooMany = true;
    return nullptr;
  }
  DepthScope scope(_depth);
  _deepest = std::max(_deepest, _depth);
  // Decided before the keys are checked, since an instance allows other keys than a plain object
  // does.
  if (j.contains("template")) return BuildInstance(j, w, parent, base, tasks, treeRoot);
  static const std::set<std::string> keys = {"name", "tag", "layer", "active", "transform", "components", "children"};
  for (auto& [k, v] : j.items())
    if (!keys.count(k))
      Err(w.At(k), "unknown key " + Quote(k) +
                       " (an object has name, tag, layer, active, transform, components, children; an instance has template and overrides)");
  GameObject& o = _scene.CreateObject(ReadName(j, w, defaultName), parent, true);
  // Must come before the components and children are built: the reference tasks they make store
  // this base.
  if (treeRoot) base = &o;
  Record(o, w);
  ApplyHeader(o, j, w);
  if (j.contains("components")) AddComponents(o, j["components"], w.At("components"), base, tasks);
  if (j.contains("children")) {
    const ojson& ch = j["children"];
    if (!ch.is_array()) {
      Err(w.At("children"), "expected a list of objects");
    } else {
      for (size_t i = 0; i < ch.size(); ++i)
        BuildObject(ch[i], w.At("children").At(i), &o.transform(), base, tasks, "", false);
    }
  }
  return &o;
}

// Components are added in the order of the file's keys, which the ordered JSON type preserves. A
// class name holds either one settings object or a list of them: a list of two adds two components
// of that class, with messages pointing at "/0" and "/1". A name that cannot be used is reported
// and the next one is still tried.
void Builder::AddComponents(GameObject& o, const ojson& v, const Where& w, GameObject* base, std::vector<RefTask>& tasks) {
  if (!v.is_object()) {
    Err(w, "expected an object of component class names and their settings");
    return;
  }
  for (auto& [cname, settings] : v.items()) {
    Where cw = w.At(cname);
    const ClassInfo* cls = classes::Find(cname);
    if (!cls || cls == &Component::StaticClass()) {
      Err(cw, "unknown component class " + Quote(cname));
      continue;
    }
    if (cls == &Transform::StaticClass()) {
      Err(cw, "every object has its Transform: set it with \"transform\"");
      continue;
    }
    if (!cls->create) {
      Err(cw, cname + " is abstract: use one of the classes built on it");
      continue;
    }
    auto add = [&](const ojson& s, const Where& sw) {
      if (!s.is_object()) {
        Err(sw, "expected an object of settings");
        return;
      }
      Component& c = o.AddComponent(cls->create());
      // Recorded before the settings are applied, so a component with a bad setting is still
      // validated.
      _comps.push_back({&c, sw, nullptr});
      ApplySettings(c, s, sw, base, tasks);
    };
    if (settings.is_array()) {  // several components of one class
      for (size_t i = 0; i < settings.size(); ++i) add(settings[i], cw.At(i));
    } else {
      add(settings, cw);
    }
  }
}

// Writes settings into a component that already holds values, either its class's defaults or those
// copied from a template. Fields that are not named stay as they are. AddComponents,
// ApplyOverrides and BuildAsset all come through here, so a setting behaves the same in each.
void Builder::ApplySettings(Component& c, const ojson& s, const Where& w, GameObject* base, std::vector<RefTask>& tasks) {
  const ClassInfo& cls = c.GetClass();
  for (auto& [k, v] : s.items()) {
    Where fw = w.At(k);
    const FieldInfo* f = cls.FindField(k);
    if (!f) {
      // Reached only when the class has no field called "enabled"; a field of that name takes
      // precedence over the component's own switch.
      if (k == "enabled" && v.is_boolean()) {
        c.SetEnabled(v.get<bool>());
        continue;
      }
      Err(fw, k == "enabled" ? "expected a bool" : "unknown field " + Quote(k) + " of " + cls.name);
      continue;
    }
    // The whole field waits, even if only one member deep inside a list or record is a reference.
    // Only the address of the value is stored, not a copy.
    if (HasRef(*f->type)) {
      tasks.push_back({&c, f, &v, fw, base, false});
      continue;
    }
    fields::Decoder d;
    json value = v;
    bool decoded = d.Decode(*f->type, f->access(&c), value, fw.path);
    for (auto& e : d.errors) Err({w.file, e.path}, e.message);
    // The range is tested on the stored value and only after a successful decode; otherwise an old
    // value would be judged and a second message given for one mistake.
    if (std::string range = decoded ? f->OutOfRange(f->access(&c)) : ""; !range.empty()) Err(fw, range);
  }
}

// ---- [SECTION] Templates and instances --------------------------------------

TemplateFile* Builder::GetTemplate(const std::string& name, const Where& w) {
  // Finds a template and builds it on first use, so files may name each other in any order. State
  // 1 means its build is still running further up the call stack. If A holds B and B holds A, the
  // build of A starts B, and B's request for A is refused; B gets a placeholder object there and
  // both builds finish.
  auto it = _templates.find(name);
  if (it == _templates.end()) {
    Err(w, "no template " + Quote(name));
    return nullptr;
  }
  TemplateFile& t = it->second;
  if (t.state == 1) {
    Err(w, "template " + Quote(name) + " contains itself");
    return nullptr;
  }
  if (t.state == 0) BuildTemplate(t);
  // A template whose document gave no root, for example because it is a list, was reported when it
  // was built, so nothing is added here.
  return t.root ? &t : nullptr;
}

void Builder::BuildTemplate(TemplateFile& t) {
  // Set before building, so that a request for this template from inside its own tree is
  // recognised as a cycle.
  t.state = 1;
  bool inScene = _inScene;
  _inScene = false;
  // The levels are measured by letting _deepest start again at the current depth. Begun at depth
  // 3, a root at 4 with a plain child at 5 gives 5 - 3 = 2. Afterwards the larger of the old and
  // new values is put back, because an enclosing template may be in the middle of its own
  // measurement.
  int deepest = _deepest;
  _deepest = _depth;
  t.root = BuildObject(t.doc, {t.file, ""}, &_scene.templatesRoot(), nullptr, t.tasks, LastSegment(t.name), true);
  t.height = _deepest - _depth;
  _deepest = std::max(deepest, _deepest);
  _inScene = inScene;
  if (t.root) _created.push_back(t.root);
  t.state = 2;
}

// Walks a template's tree and its fresh copy side by side and notes which copy belongs to which
// original. `rel` is the object's path inside the template. Records point at the place where an
// override would go, so a problem in the copy of "Pads/A" is shown under "/overrides/Pads~1A" of
// the instance.
void Builder::MapCopy(GameObject& original, GameObject& copy, const std::string& rel, const Where& w,
                      std::unordered_map<GameObject*, GameObject*>& objects,
                      std::unordered_map<Component*, Component*>& comps) {
  objects[&original] = &copy;
  Where ow = w.At("overrides").At(rel);
  if (rel != ".") Record(copy, ow);  // the instance root is recorded by its caller
  const auto& oc = original.components();
  const auto& cc = copy.components();
  // Instantiate copies every component in order; a class that cannot be created is skipped.
  for (size_t i = 1, k = 1; i < oc.size() && k < cc.size(); ++i) {
    // The original's index moves on but the copy's does not, which keeps the two lists in step. If
    // the originals are T, A, X, B and X cannot be created, the copy has T, A, B: X is passed over
    // and B at index 3 pairs with the copy's index 2.
    if (!oc[i]->GetClass().create) continue;
    comps[oc[i].get()] = cc[k].get();
    _comps.push_back({cc[k].get(), ow.At("components").At(oc[i]->GetClass().name), oc[i].get()});
    ++k;
  }
  // Children pair up by position, not by name, so siblings with equal names are still told apart.
  const auto& och = original.transform().children();
  const auto& cch = copy.transform().children();
  for (size_t i = 0; i < och.size() && i < cch.size(); ++i) {
    GameObject& child = och[i]->gameObject();
    MapCopy(child, cch[i]->gameObject(), rel == "." ? child.name : rel + "/" + child.name, w, objects, comps);
  }
}

// Copies a template under `parent`, then applies the instance's own header, overrides and extra
// children, in that order. The copy is made in pass one, before any reference is resolved. The
// template's reference tasks are therefore repeated for the copy, so that "./" leads to the copy's
// objects and not back into the template.
GameObject* Builder::BuildInstance(const ojson& j, const Where& w, Transform* parent, GameObject* base,
                                   std::vector<RefTask>& tasks, bool treeRoot) {
  static const std::set<std::string> keys = {"template", "name", "tag", "layer", "active", "transform", "overrides", "children"};
  for (auto& [k, v] : j.items()) {
    if (k == "components") Err(w.At(k), "an instance takes its components from its template: change their settings in \"overrides\"");
    else if (!keys.count(k)) Err(w.At(k), "unknown key " + Quote(k) + " (an instance has template, name, tag, layer, active, transform, overrides, children)");
  }
  TemplateFile* t = nullptr;
  if (!j["template"].is_string()) Err(w.At("template"), "expected a template name");
  else t = GetTemplate(j["template"].get<std::string>(), w.At("template"));
  // The copy hangs the template's whole tree here: its levels count from this one.
  if (t && _depth - 1 + t->height > kMaxObjectDepth) {
    // _depth already counts this object, and the template's root takes its place, hence the minus
    // one. At depth 60 a template of height 5 reaches 64 and passes; one of height 6 would reach
    // 65 and is refused.
    Err(w.At("template"), "template " + Quote(t->name) + " placed here nests objects deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    t = nullptr;
  }

  GameObject* o = nullptr;
  if (t) {
    o = &_scene.Instantiate(*t->root, parent);
    Record(*o, w);
    std::unordered_map<GameObject*, GameObject*> objects;
    std::unordered_map<Component*, Component*> comps;
    MapCopy(*t->root, *o, ".", w, objects, comps);
    for (const RefTask& rt : t->tasks) {
      auto c = comps.find(rt.comp);
      // A component that was not copied has no counterpart, so there is nothing to set.
      if (c == comps.end()) continue;
      RefTask copy = rt;
      copy.comp = c->second;
      // The base is not always the template's root: with a template inside a template it is the
      // inner instance's root. The map finds the matching object of this copy in either case.
      auto b = rt.base ? objects.find(rt.base) : objects.end();
      copy.base = b == objects.end() ? nullptr : b->second;
      copy.quiet = true;
      // These go in before ApplyOverrides adds its own. Tasks run in list order, so an override of
      // the same reference field is decoded after the template's value.
      tasks.push_back(copy);
    }
    if (j.contains("name")) o->name = ReadName(j, w, "");
  } else {
    // Keep the object so paths through it still resolve and its children are checked.
    o = &_scene.CreateObject(ReadName(j, w, "(missing template)"), parent, true);
    Record(*o, w);
  }
  // When a template file is itself an instance of another template, this object is the root of the
  // new tree, and "./" in the children added below starts here.
  if (treeRoot) base = o;
  ApplyHeader(*o, j, w);
  // Skipped when the template is missing: the placeholder has none of the objects the paths name,
  // so each path would add an error to the one already given.
  if (t && j.contains("overrides")) ApplyOverrides(*o, t->name, j["overrides"], w.At("overrides"), tasks);
  if (j.contains("children")) {
    const ojson& ch = j["children"];
    if (!ch.is_array()) {
      Err(w.At("children"), "expected a list of objects");
    } else {
      // These come after the children copied from the template. They keep the enclosing `base`, so
      // "./" in them starts at the surrounding template or the scene, while in the overrides it
      // starts at this instance.
      for (size_t i = 0; i < ch.size(); ++i)
        BuildObject(ch[i], w.At("children").At(i), &o->transform(), base, tasks, "", false);
    }
  }
  return o;
}

void Builder::ApplyOverrides(GameObject& copy, const std::string& templateName, const ojson& v, const Where& w,
                             std::vector<RefTask>& tasks) {
  if (!v.is_object()) {
    Err(w, "expected an object of object paths inside the template (\".\" for its root) and their changes");
    return;
  }
  // Each key is a path inside the copy, "." for its root. The patches change only this copy; the
  // template and its other instances keep their values.
  for (auto& [rel, patch] : v.items()) {
    Where pw = w.At(rel);
    GameObject* target = &copy;
    if (rel != ".") {
      std::string error;
      // The prefix makes the search start at the copy instead of the scene roots. FindPath's own
      // message is replaced by one that names the template, since that is where the author must
      // look.
      if (!FindPath("./" + rel, &copy, target, error)) {
        Err(pw, "template " + Quote(templateName) + " has no object " + Quote(rel));
        continue;
      }
    }
    if (!patch.is_object()) {
      Err(pw, "expected an object of changes");
      continue;
    }
    static const std::set<std::string> keys = {"active", "tag", "layer", "transform", "components"};
    for (auto& [k, x] : patch.items())
      if (!keys.count(k)) Err(pw.At(k), "unknown key " + Quote(k) + " (an override has active, tag, layer, transform, components)");
    ApplyHeader(*target, patch, pw);
    if (!patch.contains("components")) continue;
    const ojson& cs = patch["components"];
    Where cw = pw.At("components");
    if (!cs.is_object()) {
      Err(cw, "expected an object of component class names and their settings");
      continue;
    }
    for (auto& [className, settings] : cs.items()) {
      // Named copies: a lambda cannot capture structured bindings before C++20's clang 16.
      const std::string& cname = className;
      const std::string& relName = rel;
      std::vector<Component*> matches;
      // The class name must match exactly, so a component of a derived class is not taken for its
      // base. Matches are in component order and a list of settings goes by position: [{}, {...}]
      // leaves the first component alone and changes the second.
      for (auto& c : target->components())
        if (c->GetClass().name == cname) matches.push_back(c.get());
      auto apply = [&](size_t i, const ojson& s, const Where& sw) {
        // Overrides change components that exist and never add one, so a position past the last
        // match is an error.
        if (i >= matches.size()) {
          Err(sw, Quote(relName) + " of template " + Quote(templateName) + " has no" + (i ? " " + std::to_string(i + 1) + "th " : " ") + cname + " component");
          return;
        }
        if (!s.is_object()) {
          Err(sw, "expected an object of settings");
          return;
        }
        ApplySettings(*matches[i], s, sw, &copy, tasks);
      };
      if (settings.is_array()) {
        for (size_t i = 0; i < settings.size(); ++i) apply(i, settings[i], cw.At(cname).At(i));
      } else {
        apply(0, settings, cw.At(cname));
      }
    }
  }
}

// ---- [SECTION] Data assets --------------------------------------------------

void Builder::BuildAssets(const std::string& rel, const ojson& doc) {
  Where w{Label(rel), ""};
  // Cuts the folder and the five characters of ".json": "assets/Cards/Deck.json" becomes
  // "Cards/Deck" and then "Deck". This is the default name for a file holding a single asset.
  // Entries of a list get no default, as they would all share it.
  std::string stem = rel.substr(std::string("assets/").size());
  stem = LastSegment(stem.substr(0, stem.size() - 5));
  if (doc.is_array()) {
    for (size_t i = 0; i < doc.size(); ++i) BuildAsset(doc[i], w.At(i), "");
  } else {
    BuildAsset(doc, w, stem);
  }
}

// A data asset is an object under the assets root with one component of the given class. Nothing
// is created until the name and class have passed, so an entry refused for either leaves no object
// behind.
void Builder::BuildAsset(const ojson& j, const Where& w, const std::string& defaultName) {
  if (!j.is_object()) {
    Err(w, "expected a data asset: {\"class\": ..., \"name\": ..., \"fields\": {...}}");
    return;
  }
  for (auto& [k, v] : j.items())
    if (k != "class" && k != "name" && k != "fields") Err(w.At(k), "unknown key " + Quote(k) + " (a data asset has class, name, fields)");
  std::string name = ReadName(j, w, defaultName);
  // Names are unique across the whole folder, not per subfolder, because "asset:Name" carries no
  // path. The first asset built keeps the name, and the message says which file has it.
  if (_assets.count(name)) {
    Err(j.contains("name") ? w.At("name") : w, "asset name " + Quote(name) + " is already used in " + _assetFiles[name]);
    return;
  }
  const ClassInfo* cls = nullptr;
  if (!j.contains("class") || !j["class"].is_string()) {
    Err(w, "a data asset needs a \"class\"");
    return;
  }
  std::string cname = j["class"].get<std::string>();
  cls = classes::Find(cname);
  if (!cls || cls == &Component::StaticClass() || cls == &Transform::StaticClass()) {
    Err(w.At("class"), "unknown component class " + Quote(cname));
    return;
  }
  if (!cls->create) {
    Err(w.At("class"), cname + " is abstract: use one of the classes built on it");
    return;
  }
  GameObject& o = _scene.CreateObject(name, &_scene.assetsRoot(), true);
  _created.push_back(&o);
  _assets[name] = &o;
  _assetFiles[name] = w.file;
  Record(o, w);
  Component& c = o.AddComponent(cls->create());
  _comps.push_back({&c, w.At("fields"), nullptr});
  if (!j.contains("fields")) return;
  // Without a base, a "./" path in an asset starts at the scene roots, just as a plain path does.
  if (!j["fields"].is_object()) Err(w.At("fields"), "expected an object of settings");
  else ApplySettings(c, j["fields"], w.At("fields"), nullptr, _assetTasks);
}

// ---- [SECTION] References ---------------------------------------------------

bool Builder::FindPath(const std::string& text, GameObject* base, GameObject*& out, std::string& error) {
  // Turns a path into exactly one object. A plain path starts at the scene roots even when it
  // stands inside a template; "." and "./" use `base`. `out` is written only on success, and
  // `error` says why otherwise.
  std::string p = text;
  bool relative = false;
  if (p == ".") {
    if (!base) {
      error = "\".\" names the root of a template or instance, and the scene has none";
      return false;
    }
    out = base;
    return true;
  }
  if (StartsWith(p, "./")) {
    p = p.substr(2);
    relative = base != nullptr;  // in the scene, "./" starts at its roots
  }
  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at every slash and keeps empty pieces, so "A//B", "/A", "A/" and the empty text all
  // yield an empty part and are refused below.
  while (true) {
    size_t slash = p.find('/', start);
    parts.push_back(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (const std::string& part : parts)
    if (part.empty()) {
      error = "bad object path " + Quote(text);
      return false;
    }
  GameObject* at = relative ? base : nullptr;
  for (const std::string& part : parts) {
    GameObject* found = nullptr;
    int count = 0;
    // Goes on counting after the first match, because two siblings with one name make the path
    // ambiguous and that is reported instead of picking one.
    auto consider = [&](GameObject& o) {
      if (o.name != part) return;
      if (!found) found = &o;
      ++count;
    };
    // `at` is null only for the first part of a path that starts at the scene roots; every later
    // part looks among the children of the object just found.
    if (at) {
      for (Transform* c : at->transform().children()) consider(c->gameObject());
    } else {
      for (GameObject* r : _sceneRoots) consider(*r);
    }
    if (!found) {
      error = "no object " + Quote(text);
      return false;
    }
    if (count > 1) {
      error = "object path " + Quote(text) + " is ambiguous: " + std::to_string(count) + " objects are named " + Quote(part);
      return false;
    }
    at = found;
  }
  out = at;
  return true;
}

bool Builder::ResolveRef(const json& value, const TypeDesc& type, GameObject* base, Handle& out, std::string& error) {
  if (!value.is_string()) {
    error = "expected a reference: an object path, \"./path\", \"template:Name\" or \"asset:Name\"";
    return false;
  }
  // The prefixes are 9 and 6 characters long, and the rest is the whole name: a template's root
  // can be referred to this way, but not an object inside it. Text without either prefix is an
  // object path.
  std::string s = value.get<std::string>();
  GameObject* o = nullptr;
  if (StartsWith(s, "template:")) {
    auto it = _templates.find(s.substr(9));
    if (it == _templates.end() || !it->second.root) {
      error = "no template " + Quote(s.substr(9));
      return false;
    }
    o = it->second.root;
  } else if (StartsWith(s, "asset:")) {
    auto it = _assets.find(s.substr(6));
    if (it == _assets.end()) {
      error = "no data asset " + Quote(s.substr(6));
      return false;
    }
    o = it->second;
  } else if (!FindPath(s, base, o, error)) {
    return false;
  }
  // A reference type without a class stands for the object itself. With one, the first component
  // of that class or of a class derived from it is taken, in component order.
  if (!type.RefClass()) {
    out = o->handle();
    return true;
  }
  for (auto& c : o->components())
    if (c->GetClass().IsA(*type.RefClass())) {
      out = c->handle();
      return true;
    }
  error = Quote(s) + " has no " + type.RefClass()->name + " component";
  return false;
}

// Runs once the scene, templates and assets are all built. Each task gets its own decoder, so the
// errors of one are not mixed with another's, and the resolver passes the task's own base to
// ResolveRef.
void Builder::RunTasks(std::vector<RefTask>& tasks) {
  for (RefTask& t : tasks) {
    fields::Decoder d;
    d.resolveRef = [&](const json& v, const TypeDesc& type, Handle& out, std::string& error) {
      return ResolveRef(v, type, t.base, out, error);
    };
    json value = *t.value;
    d.Decode(*t.field->type, t.field->access(t.comp), value, t.where.path);
    if (!t.quiet)
      for (auto& e : d.errors) Err({t.where.file, e.path}, e.message);
  }
}

// ---- [SECTION] Edits ------------------------------------------------------

GameObject* Builder::FindObject(const std::string& path, std::string& error) {
  if (StartsWith(path, "asset:")) {
    auto it = _assets.find(path.substr(6));
    if (it != _assets.end()) return it->second;
    error = "no data asset " + Quote(path.substr(6));
    return nullptr;
  }
  if (StartsWith(path, "template:")) {
    std::string rest = path.substr(9);
    // Template names hold "/" too ("Rooms/Table"): the longest name that matches wins.
    for (size_t cut = rest.size(); cut != std::string::npos && cut > 0; cut = rest.rfind('/', cut - 1)) {
      // For "Rooms/Table/Leg" the whole text is tried first, then "Rooms/Table", then "Rooms". If
      // "Rooms/Table" is a template, "./Leg" is looked up from its root. The first name that
      // matches settles it: when the rest of the path fails there, shorter names are not tried.
      auto it = _templates.find(rest.substr(0, cut));
      if (it == _templates.end() || !it->second.root) continue;
      if (cut == rest.size()) return it->second.root;
      GameObject* o = nullptr;
      if (FindPath("./" + rest.substr(cut + 1), it->second.root, o, error)) return o;
      return nullptr;
    }
    error = "no template " + Quote(rest);
    return nullptr;
  }
  GameObject* o = nullptr;
  return FindPath(path, nullptr, o, error) ? o : nullptr;
}

// The decoder an edit uses. There is no base, so "./" starts at the scene roots. Errors are added
// to whatever the caller's list already holds, and the result is true only if this call produced
// none.
bool Builder::Decode(const TypeDesc& type, void* dst, const json& value, std::vector<fields::DecodeError>& errors) {
  fields::Decoder d;
  d.resolveRef = [&](const json& v, const TypeDesc& t, Handle& out, std::string& error) {
    return ResolveRef(v, t, nullptr, out, error);
  };
  bool ok = d.Decode(type, dst, value);
  errors.insert(errors.end(), d.errors.begin(), d.errors.end());
  return ok && d.errors.empty();
}

// ---- [SECTION] Whole-content rules ------------------------------------------------------

void Builder::RunValidators() {
  // A copy of a template reports only what its template did not already report.
  std::unordered_map<const Component*, std::set<std::string>> said;
  // Templates are built before they are copied, so the original's messages are already in `said`
  // when its copy comes up. References into an unordered_map survive its growth, which keeps
  // `mine` and `theirs` valid.
  for (const CompRecord& r : _comps) {
    std::set<std::string>& mine = said[r.comp];
    const std::set<std::string>* theirs = nullptr;
    if (r.origin) {
      auto it = said.find(r.origin);
      if (it != said.end()) theirs = &it->second;
    }
    auto report = [&](const std::string& p, const std::string& message) {
      std::string key = p + "\n" + message;
      // Noted even when it is not reported. A copy may itself be part of a template, and the next
      // copy made from it compares against this set.
      mine.insert(key);
      if (theirs && theirs->count(key)) return;
      Err({r.where.file, r.where.path + p}, message);
    };
    for (const FieldInfo* f : r.comp->GetClass().AllFields())
      if (f->required && f->type->kind == FieldKind::Ref &&
          f->type->getRef(f->access(const_cast<Component*>(r.comp))).IsNone())
        report("/" + f->name,
               "required reference " + Quote(f->name) + " is not set (the component cannot work without it)");
    // Climbs to the base classes, so a rule registered for a base also checks every class derived
    // from it.
    for (const ClassInfo* c = &r.comp->GetClass(); c; c = c->base)
      for (const ComponentValidator& v : c->validators)
        v(*r.comp, [&](const std::string& path, const std::string& message) {
          // A rule may name a field as "speed" or "/speed"; both become the same pointer. An empty
          // path stays empty and means the component itself.
          std::string p = path.empty() || path[0] == '/' ? path : "/" + path;
          std::string key = p + "\n" + message;
          mine.insert(key);
          if (theirs && theirs->count(key)) return;
          Err({r.where.file, r.where.path + p}, message);
        });
  }
}

void Builder::WarnSharedSaveNames() {
  // Without a class of this name no object can carry the component, and there is nothing to
  // compare.
  const ClassInfo* saveData = classes::Find("SaveData");
  if (!saveData) return;
  std::map<std::string, const ObjRecord*> seen;
  for (const ObjRecord& r : _objects) {
    if (!r.scene) continue;
    bool saved = false;
    for (auto& c : r.obj->components()) saved = saved || c->GetClass().IsA(*saveData);
    if (!saved) continue;
    // The first object with a name stays in the map, so a third and a fourth one are each reported
    // against the first. The stored pointers hold because _objects no longer grows at this point.
    auto [it, fresh] = seen.emplace(r.obj->name, &r);
    if (fresh) continue;
    _report.Warning(r.where.file, r.where.path,
                    "saved object name " + Quote(r.obj->name) + " is also used at " + it->second->where.path +
                        ": both read and write the same stored values");
  }
}

void Builder::Discard() {
  // Last built first: each leaves the end of its parent's list, so this stays linear.
  for (auto it = _created.rbegin(); it != _created.rend(); ++it) _scene.Destroy(**it);
  _scene.ProcessDestroys();
}

bool Builder::Run(bool keep, const ContentLoader::Edit& edit) {
  std::error_code ec;
  if (!_memory && !fs::is_directory(_dir, ec)) {
    _report.Error(_dir, "", "no such content folder");
    return false;
  }
  // The caller's report may already hold errors; only those added from here on decide the result.
  size_t errorsBefore = _report.errorCount();
  ReadSettings();

  // Every file is read before anything is built, so templates can use each other in any order.
  for (const std::string& rel : JsonFilesUnder("templates")) {
    ojson doc;
    if (!ReadFile(rel, doc)) continue;
    // "templates/Rooms/Table.json" gives the name "Rooms/Table": subfolders are part of a
    // template's name, unlike an asset's.
    std::string name = rel.substr(std::string("templates/").size());
    name = name.substr(0, name.size() - 5);
    TemplateFile& t = _templates[name];
    t.name = name;
    t.file = Label(rel);
    t.doc = std::move(doc);
  }
  std::vector<std::string> assetFiles = JsonFilesUnder("assets");
  // Sized once up front, because the tasks will point into these documents and a growing vector
  // would move them. A file that fails to read keeps its slot, and assetRead marks it to be
  // skipped.
  _assetDocs.resize(assetFiles.size());
  std::vector<bool> assetRead(assetFiles.size());
  for (size_t i = 0; i < assetFiles.size(); ++i) assetRead[i] = ReadFile(assetFiles[i], _assetDocs[i]);
  bool haveScene = false;
  if (!HasFile("scene.json")) _report.Error(Label("scene.json"), "", "missing: a content folder needs scene.json");
  else haveScene = ReadFile("scene.json", _sceneDoc);
  // Other JSON files are named resources: check that they at least parse.
  for (const std::string& rel : JsonFilesUnder("")) {
    // These were read above or have their own reader; parsing them again would report each mistake
    // twice.
    if (rel == "scene.json" || rel == "settings.json" || StartsWith(rel, "templates/") || StartsWith(rel, "assets/")) continue;
    ojson doc;
    ReadFile(rel, doc);
  }

  // Pass one: every object, component and plain setting.
  for (auto& [name, t] : _templates)
    if (t.state == 0) BuildTemplate(t);
  for (size_t i = 0; i < assetFiles.size(); ++i)
    if (assetRead[i]) BuildAssets(assetFiles[i], _assetDocs[i]);
  if (haveScene) {
    Where w{Label("scene.json"), ""};
    _inScene = true;
    if (!_sceneDoc.is_object() || !_sceneDoc.contains("objects") || !_sceneDoc["objects"].is_array()) {
      Err(w, "expected {\"objects\": [...]}");
    } else {
      for (auto& [k, v] : _sceneDoc.items())
        if (k != "objects") Err(w.At(k), "unknown key " + Quote(k) + " (the scene has objects)");
      const ojson& objects = _sceneDoc["objects"];
      for (size_t i = 0; i < objects.size(); ++i) {
        // Built under the hidden root: nothing is created until the whole content is clean.
        GameObject* o = BuildObject(objects[i], w.At("objects").At(i), &_scene.templatesRoot(), nullptr, _sceneTasks, "", false);
        // The failure was reported with its position. Leaving it out keeps null out of the lists
        // that path lookup and Discard walk.
        if (!o) continue;
        _sceneRoots.push_back(o);
        _created.push_back(o);
      }
    }
    _inScene = false;
  }

  // Pass two: references, now that everything they can name exists.
  for (auto& [name, t] : _templates) RunTasks(t.tasks);
  RunTasks(_assetTasks);
  RunTasks(_sceneTasks);
  // The edit sees finished content with its references resolved, and only if no error was found so
  // far. It runs before the validators, so a changed value must meet the same class rules as one
  // from a file.
  if (edit && _report.errorCount() == errorsBefore) edit(*this);

  std::string previousRoot = Resources::Root();
  Resources::SetRoot(_dir);  // class rules may check that the resources they name exist
  RunValidators();
  WarnSharedSaveNames();

  _report.templates = 0;
  // A template that produced no root is not counted. The objects counted below are those of the
  // scene alone, copies made by instances included.
  for (auto& [name, t] : _templates) _report.templates += t.root ? 1 : 0;
  _report.assets = _assets.size();
  _report.objects = 0;
  for (const ObjRecord& r : _objects) _report.objects += r.scene ? 1 : 0;

  bool clean = _report.errorCount() == errorsBefore;
  // The root folder for resources goes back to what it was, and the state of the last successful
  // load has not been touched yet, so a check or a failed load leaves both as they were. For a
  // check the result still tells whether errors were found.
  if (!clean || !keep) {
    Resources::SetRoot(previousRoot);
    Discard();
    return clean;
  }
  ContentState& state = State();
  state.settings = _settings;
  state.layers = _layers;
  state.templates.clear();
  for (auto& [name, t] : _templates) state.templates[name] = Ref<GameObject>(t.root);
  state.assets.clear();
  for (auto& [name, o] : _assets) state.assets[name] = Ref<GameObject>(o);
  // One batch: every component of the scene is created in priority order as it closes.
  // Each step takes the last child of a list, so moving 100,000 roots stays linear: first
  // onto a hidden holder (reversed), then from its end into the scene (in order again).
  GameObject& holder = _scene.CreateObject("(loading)", &_scene.templatesRoot(), false);
  // With roots A, B, C the holder receives C, B, A. Taking them from its end then gives A, B, C
  // again in the scene.
  for (auto it = _sceneRoots.rbegin(); it != _sceneRoots.rend(); ++it) (*it)->transform().SetParent(&holder.transform(), false);
  _scene.BeginBatch();
  for (GameObject* r : _sceneRoots) r->transform().SetParent(nullptr, false);
  _scene.EndBatch();
  // The holder is empty by now, so destroying it takes none of the scene with it.
  _scene.Destroy(holder);
  _scene.ProcessDestroys();
  return true;
}

}  // namespace

// Returns true only if the content gave no errors. On false everything that was built has been
// destroyed again.
bool ContentLoader::Load(const std::string& dir, Scene& scene, ContentReport& report) {
  return Builder(dir, scene, report).Run(true);
}

bool ContentLoader::Load(const std::string& dir, Scene& scene, ContentReport& report, const Edit& edit) {
  return Builder(dir, scene, report).Run(true, edit);
}

// Needs a scene to build in, but leaves neither objects nor templates in it, and FindTemplate,
// FindAsset and Settings go on answering from the last load.
bool ContentLoader::Check(const std::string& dir, Scene& scene, ContentReport& report) {
  return Builder(dir, scene, report).Run(false);
}

bool ContentLoader::Check(const std::string& dir, Scene& scene, ContentReport& report, const Edit& edit) {
  return Builder(dir, scene, report).Run(false, edit);
}

// The builder keeps only a pointer to `files`, which is enough because it does not outlive this
// call.
bool ContentLoader::CheckFiles(const std::map<std::string, std::string>& files, Scene& scene, ContentReport& report) {
  return Builder(files, scene, report).Run(false);
}

// Removes the templates and data assets. Objects already in the scene are not touched here, and
// the settings and layer names stay until the next successful load replaces them.
void ContentLoader::Unload(Scene& scene) {
  for (Transform* root : {&scene.templatesRoot(), &scene.assetsRoot()}) {
    // A copy of the list, so the loop does not depend on what Destroy does to the children it is
    // walking.
    std::vector<Transform*> children = root->children();
    for (Transform* c : children) scene.Destroy(c->gameObject());
  }
  scene.ProcessDestroys();
  ContentState& state = State();
  state.templates.clear();
  state.assets.clear();
}

GameObject* ContentLoader::FindTemplate(const std::string& name) {
  auto& m = State().templates;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second.Get();
}

GameObject* ContentLoader::FindAsset(const std::string& name) {
  auto& m = State().assets;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second.Get();
}

std::string ContentLoader::Settings(const std::string& section) {
  auto& m = State().settings;
  auto it = m.find(section);
  // "null" is itself valid JSON, so a caller can parse the result without first asking whether the
  // section exists.
  return it == m.end() ? "null" : it->second;
}

int ContentLoader::LayerOf(const std::string& name) {
  auto& m = State().layers;
  auto it = m.find(name);
  // -1 lies outside the valid layers 0..31, so it cannot be mistaken for one.
  return it == m.end() ? -1 : it->second;
}
