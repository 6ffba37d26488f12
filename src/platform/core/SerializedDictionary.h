// The serialisable map behind every content lookup table. Content carries two lists,
// `keyData` and `valueData`; after loading, the map is rebuilt from them: a key that occurs
// twice takes its last value, and entries past the shorter list are ignored. Entries keep
// insertion order (tables are small, and a fixed order keeps runs reproducible).
#pragma once
#include <utility>
#include <vector>

#include "platform/core/FieldRegistry.h"

template <class K, class V>
class SerializedDictionary {
 public:
  using IsSerializedDictionary = void;
  using key_type = K;
  using mapped_type = V;

  std::vector<K> keyData;
  std::vector<V> valueData;

  void OnBeforeSerialize() {
    keyData.clear();
    valueData.clear();
    for (auto& [k, v] : _entries) {
      keyData.push_back(k);
      valueData.push_back(v);
    }
  }
  void OnAfterDeserialize() {
    _entries.clear();
    for (size_t i = 0; i < keyData.size() && i < valueData.size(); ++i) (*this)[keyData[i]] = valueData[i];
  }

  V* Find(const K& k) {
    for (auto& e : _entries)
      if (e.first == k) return &e.second;
    return nullptr;
  }
  const V* Find(const K& k) const { return const_cast<SerializedDictionary*>(this)->Find(k); }
  bool ContainsKey(const K& k) const { return Find(k) != nullptr; }
  bool TryGetValue(const K& k, V& out) const {
    if (const V* v = Find(k)) {
      out = *v;
      return true;
    }
    return false;
  }
  V& operator[](const K& k) {
    if (V* v = Find(k)) return *v;
    _entries.emplace_back(k, V{});
    return _entries.back().second;
  }
  void Set(const K& k, const V& v) { (*this)[k] = v; }
  bool Remove(const K& k) {
    for (size_t i = 0; i < _entries.size(); ++i)
      if (_entries[i].first == k) {
        _entries.erase(_entries.begin() + long(i));
        return true;
      }
    return false;
  }
  void Clear() { _entries.clear(); }
  size_t Count() const { return _entries.size(); }
  auto begin() { return _entries.begin(); }
  auto end() { return _entries.end(); }
  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }

 private:
  std::vector<std::pair<K, V>> _entries;
};

template <class M>
struct TypeOfImpl<M, std::void_t<typename M::IsSerializedDictionary>> {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static const TypeDesc* Get() {
    static const TypeDesc d = [] {
      TypeDesc t;
      t.kind = FieldKind::Map;
      t.key = TypeOf<K>();
      t.element = TypeOf<V>();
      t.keysList = TypeOf<std::vector<K>>();
      t.valuesList = TypeOf<std::vector<V>>();
      t.name = "map<" + t.key->name + "," + t.element->name + ">";
      t.keyList = [](void* p) -> void* { return &static_cast<M*>(p)->keyData; };
      t.valueList = [](void* p) -> void* { return &static_cast<M*>(p)->valueData; };
      t.afterLoad = [](void* p) { static_cast<M*>(p)->OnAfterDeserialize(); };
      t.beforeSave = [](void* p) { static_cast<M*>(p)->OnBeforeSerialize(); };
      return t;
    }();
    return &d;
  }
};
