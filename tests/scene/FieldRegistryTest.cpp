#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldOps.h"
#include "platform/core/FieldRegistry.h"

namespace {

class Waiter;
class Counter : public Component {
  NC_CLASS(Counter)
 public:
  Ref<Waiter> servedBy;
};
class Waiter : public Component {
  NC_CLASS(Waiter)
 public:
  Ref<Counter> fetchesFrom;
};
NC_REGISTER(Counter, Component) { b.Field("servedBy", &Counter::servedBy); }
NC_REGISTER(Waiter, Component) { b.Field("fetchesFrom", &Waiter::fetchesFrom); }

// Two classes that reference each other must both register (the reference's class is
// looked up when used, not while the other class is being registered).
TEST(FieldRegistry, ClassesMayReferenceEachOther) {
  const FieldInfo* f = Counter::StaticClass().FindField("servedBy");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type->name, "ref<Waiter>");
  EXPECT_EQ(f->type->RefClass(), &Waiter::StaticClass());
  const FieldInfo* g = Waiter::StaticClass().FindField("fetchesFrom");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type->RefClass(), &Counter::StaticClass());
  EXPECT_EQ(classes::Find("Waiter"), &Waiter::StaticClass());
}

// The field list is kept between calls (copying components asks for it every time), but
// follows a class that gains a field later, in its base too, and a copy lists its own.
TEST(FieldRegistry, AllFieldsFollowsFieldsAddedAlongTheChain) {
  auto names = [](const ClassInfo& c) {
    std::vector<std::string> out;
    for (const FieldInfo* f : c.AllFields()) out.push_back(f->name);
    return out;
  };
  auto field = [](const char* name) {
    FieldInfo f;
    f.name = name;
    return f;
  };
  ClassInfo base, derived;
  base.fields.push_back(field("a"));
  derived.base = &base;
  derived.fields.push_back(field("b"));
  EXPECT_EQ(names(derived), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(&derived.AllFields(), &derived.AllFields());  // the same list, not a new one
  base.fields.push_back(field("c"));
  EXPECT_EQ(names(derived), (std::vector<std::string>{"a", "c", "b"}));
  ClassInfo copy = derived;
  ASSERT_EQ(copy.AllFields().size(), 3u);
  EXPECT_EQ(copy.AllFields()[2], &copy.fields[0]);
}

}  // namespace

namespace {
struct Line {
  int32_t kind = 0;
  int32_t needed = 0;
  static const RecordInfo& StaticRecord();
};
NC_RECORD_DEFINE(Line) {
  b.Field("kind", &Line::kind);
  b.Field("needed", &Line::needed);
}

// The end-of-frame save skips fields whose fingerprint did not move, so any change that
// matters to a save must move it: lengths, order, nested values, text.
TEST(FieldFingerprint, MovesWithEveryChangeAndOnlyThen) {
  const TypeDesc& lines = *TypeOf<std::vector<Line>>();
  std::vector<Line> a{{0, 12}, {1, 3}}, same = a;
  uint64_t base = fields::Fingerprint(lines, &a);
  EXPECT_EQ(base, fields::Fingerprint(lines, &same));
  std::vector<std::vector<Line>> changed = {{{0, 11}, {1, 3}}, {{1, 3}, {0, 12}}, {{0, 12}}, {{0, 12}, {1, 3}, {0, 0}}, {}};
  for (auto& c : changed) EXPECT_NE(base, fields::Fingerprint(lines, &c)) << c.size();
  std::string s1 = "ab", s2 = "ba";
  EXPECT_NE(fields::Fingerprint(*TypeOf<std::string>(), &s1), fields::Fingerprint(*TypeOf<std::string>(), &s2));
  Vec3 v(1, 2, 3), w(1, 2, 3.5f);
  EXPECT_NE(fields::Fingerprint(*TypeOf<Vec3>(), &v), fields::Fingerprint(*TypeOf<Vec3>(), &w));
}
}  // namespace
