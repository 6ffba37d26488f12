#include <gtest/gtest.h>

#include "platform/Component.h"
#include "platform/FieldRegistry.h"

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

}  // namespace
