/*
 * Checks the order of layers in a map, the events the map sends and how long subscriptions to them
 * live. The map first alters its list and then tells its listeners; EventLog writes what they hear
 * into one shared log, so the log's order is the order of delivery. A listener is tied to the map
 * by the Subscription that Subscribe returns. The last test covers a group layer, which keeps its
 * members in the order they are added.
 */
#include "host/memory/memory_map.h"

#include <gtest/gtest.h>

#include "host/memory/memory_feature_layer.h"
#include "host/memory/memory_group_layer.h"
#include "host/memory/memory_raster.h"
#include "host/memory/wkb_shapes.h"

namespace quaro::host {
namespace {

// Puts its name before each entry, so that several listeners can share one log and still be told
// apart. The log is held by reference and must outlive the listener.
class EventLog : public IActiveViewEvents {
 public:
  explicit EventLog(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void ItemAdded(ILayer& layer) override { log_.push_back(name_ + " added " + layer.Name()); }
  void ItemDeleted(ILayer& layer) override { log_.push_back(name_ + " deleted " + layer.Name()); }
  void ItemReordered(ILayer& layer, int toIndex) override {
    log_.push_back(name_ + " moved " + layer.Name() + " to " + std::to_string(toIndex));
  }
  void ItemRenamed(ILayer& layer, const std::string& oldName) override {
    log_.push_back(name_ + " renamed " + oldName + " to " + layer.Name());
  }
  void SelectionChanged() override { log_.push_back(name_ + " selection"); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class MemoryMapTest : public ::testing::Test {
 protected:
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < map_.LayerCount(); ++i) names.push_back(map_.Layer(i)->Name());
    return names;
  }

  MemoryMap map_;
  std::vector<std::string> log_;
};

TEST_F(MemoryMapTest, AddPutsOnTopAndMoveAndDeleteKeepOthersInOrder) {
  auto a = MakePolygonLayer("a", {});
  auto b = MakeRasterLayer("b", 2, 2, Envelope{0, 0, 2, 2});
  auto c = MakePolygonLayer("c", {});
  auto d = MakePolygonLayer("d", {});
  for (const LayerPtr& layer : std::vector<LayerPtr>{a, b, c, d}) map_.AddLayer(layer);
  EXPECT_EQ(Names(), (std::vector<std::string>{"d", "c", "b", "a"}));

  // The target position counts with the moved layer already taken out: d leaves c, b, a and goes
  // in at 2, between b and a.
  map_.MoveLayer(*d, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"c", "b", "d", "a"}));
  map_.MoveLayer(*a, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b", "d"}));
  map_.DeleteLayer(*c);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(map_.PositionOf(*d), 2);
  EXPECT_THROW(map_.Layer(3), Error);
  EXPECT_THROW(map_.Layer(-1), Error);
}

TEST_F(MemoryMapTest, BadDeleteOrMoveRaisesAndChangesNothing) {
  auto a = MakePolygonLayer("a", {});
  auto b = MakePolygonLayer("b", {});
  map_.AddLayer(a);
  map_.AddLayer(b);
  auto stranger = MakePolygonLayer("a", {});  // same name, other object
  EventLog listener("L", log_);
  // Subscribed after the two layers are in, so an empty log at the end proves that the refused
  // calls sent nothing.
  auto subscription = map_.Subscribe(listener);
  EXPECT_THROW(map_.DeleteLayer(*stranger), Error);
  // Two layers make 0 and 1 the valid positions; 2 is already past the end.
  EXPECT_THROW(map_.MoveLayer(*a, 2), Error);
  EXPECT_THROW(map_.MoveLayer(*a, -1), Error);
  EXPECT_THROW(map_.AddLayer(nullptr), Error);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(log_.empty());
}

TEST_F(MemoryMapTest, ListenersHearEventsInSubscriptionOrderAfterTheChange) {
  EventLog first("1", log_);
  EventLog second("2", log_);
  auto s1 = map_.Subscribe(first);
  auto s2 = map_.Subscribe(second);
  auto a = MakePolygonLayer("a", {});
  auto b = MakePolygonLayer("b", {});
  map_.AddLayer(a);
  map_.AddLayer(b);
  // b was added last and so is at 0; position 1 puts it under a.
  map_.MoveLayer(*b, 1);
  map_.DeleteLayer(*a);
  map_.FireSelectionChanged();
  EXPECT_EQ(log_, (std::vector<std::string>{"1 added a", "2 added a", "1 added b", "2 added b", "1 moved b to 1",
                                            "2 moved b to 1", "1 deleted a", "2 deleted a", "1 selection",
                                            "2 selection"}));
}

TEST_F(MemoryMapTest, RenameTellsTheOldNameOnceAndOnlyForALayerOfTheMap) {
  auto a = MakePolygonLayer("a", {});
  map_.AddLayer(a);
  EventLog listener("L", log_);
  auto subscription = map_.Subscribe(listener);
  map_.RenameLayer(*a, "parcels");
  map_.RenameLayer(*a, "parcels");  // the same name: nothing to tell
  EXPECT_EQ(a->Name(), "parcels");
  auto stranger = MakePolygonLayer("parcels", {});
  EXPECT_THROW(map_.RenameLayer(*stranger, "other"), Error);
  EXPECT_EQ(stranger->Name(), "parcels");
  EXPECT_EQ(log_, std::vector<std::string>{"L renamed a to parcels"});
}

TEST_F(MemoryMapTest, ListenerSeesMapAlreadyChanged) {
  struct CountOnAdd : IActiveViewEvents {
    MemoryMap* map = nullptr;
    // Stays -1 if the event never comes, and would become 0 if it came before the layer was in the
    // list.
    int seen = -1;
    void ItemAdded(ILayer&) override { seen = map->LayerCount(); }
  } listener;
  listener.map = &map_;
  auto subscription = map_.Subscribe(listener);
  map_.AddLayer(MakePolygonLayer("a", {}));
  EXPECT_EQ(listener.seen, 1);
}

TEST_F(MemoryMapTest, EndedSubscriptionsHearNothingEvenWhenEndedDuringAnEvent) {
  EventLog second("2", log_);
  Subscription secondSubscription;
  struct EndsOther : IActiveViewEvents {
    Subscription* other = nullptr;
    int heard = 0;
    void ItemAdded(ILayer&) override {
      ++heard;
      other->Reset();
    }
  } first;
  first.other = &secondSubscription;
  // This listener subscribes first, so it is told first and ends the other subscription in the
  // middle of the same round. The second listener must then be skipped, though it was subscribed
  // when the event began.
  auto s1 = map_.Subscribe(first);
  secondSubscription = map_.Subscribe(second);
  map_.AddLayer(MakePolygonLayer("a", {}));
  EXPECT_EQ(first.heard, 1);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(map_.ListenerCount(), 1u);
  s1.Reset();
  EXPECT_EQ(map_.ListenerCount(), 0u);
}

TEST(MemoryMapLifetimeTest, SubscriptionMayOutliveMap) {
  std::vector<std::string> log;
  EventLog listener("L", log);
  Subscription subscription;
  {
    MemoryMap map;
    // The handle lives outside the block, so it is still set when the map is destroyed at the
    // closing brace.
    subscription = map.Subscribe(listener);
    map.AddLayer(MakePolygonLayer("a", {}));
  }
  // Ending it must not touch the destroyed map (the sanitizer build sees a
  // use after free).
  subscription.Reset();
  EXPECT_EQ(log, (std::vector<std::string>{"L added a"}));
}

TEST(MemoryGroupLayerTest, ExtentCoversMembersAndPositionsAreChecked) {
  MemoryGroupLayer group("group", {MakeRasterLayer("r", 2, 2, Envelope{0, 0, 4, 4})});
  auto polygons = MakePolygonLayer("p", {});
  polygons->AddFeature(MakeRectangle(10, -2, 12, 1));
  group.Add(polygons);
  EXPECT_EQ(group.Count(), 2);
  // Add appends, so the new member is at 1, unlike in a map, where it would go to 0.
  EXPECT_EQ(group.Layer(1)->Name(), "p");
  // The union of x 0 to 4, y 0 to 4 with x 10 to 12, y -2 to 1.
  EXPECT_EQ(group.Extent(), (Envelope{0, -2, 12, 4}));
  EXPECT_THROW(group.Layer(2), Error);
  EXPECT_EQ(group.Kind(), LayerKind::Group);
}

}  // namespace
}  // namespace quaro::host
