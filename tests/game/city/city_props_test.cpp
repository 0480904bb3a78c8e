/*
 * Checks the city's small interactive objects: pickups, breakable props, an altar's sounds and the
 * minimap. Most tests put a component on a bare object, or instantiate its template, let a frame
 * or more pass, and then call its trigger or event handler directly with a collider from Hitter.
 * Timed behaviour is pinned by two waits, one ending just before the expected moment and one just
 * after it. Outcomes are read from component state, recorded messages and weak references to
 * objects that should be gone.
 */
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "game/city/building_behaviour.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_rect.h"
#include "game/city/destructable_hit_behaviour.h"
#include "game/city/item_pickup_behaviour.h"
#include "game/city/minimap_behaviour.h"
#include "game/city/pickup_item_type.h"

namespace vexor::testing {
namespace {

class PropsTest : public LevelFixture {
protected:
    // Each call makes a new object, so two calls with the same tag give two different colliders.
    // The tag is what the tests vary to decide who did the touching.
    engine::Collider* Hitter(const std::string& tag, engine::GameObject* parent = nullptr) {
        engine::GameObject* o = rt.CreateGameObject(tag, parent);
        o->SetTag(tag);
        return o->AddComponent<engine::SphereCollider>();
    }
};

TEST_F(PropsTest, APickupRegistersIsTakenByThePlayerAndIsBackAfterTwelveAndAHalfSeconds) {
    rt.LoadScene("MainMenu_Scene");
    Frames(1);
    engine::GameObject* root = rt.CreateGameObject("Milk");
    engine::GameObject* item = rt.CreateGameObject("Item", root);
    auto* volume = root->AddComponent<engine::SphereCollider>();
    volume->SetIsTrigger(true);
    auto* pickup = root->AddComponent<ItemPickupBehaviour>();
    // The fields are filled in before the first frame runs, so the pickup already has its type
    // when it registers.
    pickup->itemType = PickupItemType::SUSU_BOTOL;
    pickup->itemObject = item;
    pickup->itemCollder = volume;
    Wait(1.0);
    ASSERT_EQ(Count(DvMessageCenter::GAMEMANAGER_ITEM_REGISTER), 1);
    EXPECT_EQ(Last(DvMessageCenter::GAMEMANAGER_ITEM_REGISTER)->GetEnum<PickupItemType>(), PickupItemType::SUSU_BOTOL);

    pickup->OnTriggerEnter(*Hitter("Enemy"));
    EXPECT_EQ(Count(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP), 0) << "only the player takes it";
    pickup->OnTriggerEnter(*Hitter("Player"));
    // A second touch in the same moment must not count again, since the item is already taken.
    pickup->OnTriggerEnter(*Hitter("Player"));
    EXPECT_EQ(Count(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP), 1);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_FALSE(volume->enabled());
    // 12.4 seconds is just short of the respawn and 12.6 just past it, which pins the delay at
    // about 12.5.
    Wait(12.4);
    EXPECT_FALSE(pickup->available());
    Wait(0.2);
    EXPECT_TRUE(pickup->available());
    EXPECT_TRUE(item->activeSelf());
    EXPECT_EQ(Count(DvMessageCenter::GAMEMANAGER_ITEM_REGISTER), 1) << "not registered again";

    // With a respawn time of zero the taken pickup is destroyed instead of coming back, between
    // 2.4 and 2.6 seconds later.
    pickup->respawnTime = 0;  // used once
    // Tells whether the object still exists without touching the pickup, whose pointer must not be
    // used once it has been destroyed.
    const auto ref = root->Ref();
    pickup->OnTriggerEnter(*Hitter("Player"));
    Wait(2.4);
    EXPECT_FALSE(ref.expired());
    Wait(0.2);
    EXPECT_TRUE(ref.expired());
}

TEST_F(PropsTest, WhoBreaksWhichProp) {
    struct Case {
        DestructableType type;
        const char* hitter;
        bool breaks;
    };
    // A small prop gives way to the body of an enemy or the player but not to scenery. Medium and
    // large ones withstand bodies and need the tag "PlayerAttack".
    for (const Case c : {Case{DestructableType::SMALL, "Enemy", true}, Case{DestructableType::SMALL, "Player", true},
                         Case{DestructableType::SMALL, "Scenery", false}, Case{DestructableType::MEDIUM, "Enemy", false},
                         Case{DestructableType::MEDIUM, "Player", false},
                         Case{DestructableType::MEDIUM, "PlayerAttack", true},
                         Case{DestructableType::LARGE, "Enemy", false},
                         Case{DestructableType::LARGE, "PlayerAttack", true}}) {
        SCOPED_TRACE(std::string(c.hitter) + " on " + std::to_string(static_cast<int>(c.type)));
        engine::GameObject* prop = rt.CreateGameObject("Prop");
        auto* body = prop->AddComponent<engine::Rigidbody>();
        // Starts out kinematic so that the change shows: breaking switches the solid collider off
        // and hands the body over to physics.
        body->SetIsKinematic(true);
        auto* solid = prop->AddComponent<engine::BoxCollider>();
        auto* hit = prop->AddComponent<DestructableHitBehaviour>();
        hit->type = c.type;
        hit->destructableRB = body;
        hit->colliders = {solid};
        Frames(1);
        hit->OnTriggerEnter(*Hitter(c.hitter));
        EXPECT_EQ(hit->broken(), c.breaks);
        EXPECT_EQ(solid->enabled(), !c.breaks);
        EXPECT_EQ(body->isKinematic(), !c.breaks);
        // Removes the prop before the next case, as destruction takes effect with the following
        // frame.
        rt.Destroy(prop);
        Frames(1);
    }
}

TEST_F(PropsTest, ALargePropBreaksOnItsLastHitAndAMediumOneIsRemovedLater) {
    engine::GameObject* parent = rt.CreateGameObject("Stall");
    engine::GameObject* prop = rt.CreateGameObject("Prop", parent);
    auto* hit = prop->AddComponent<DestructableHitBehaviour>();
    hit->type = DestructableType::LARGE;
    // Three hits are needed, so the first two leave it whole and the third breaks it.
    hit->hitCount = 3;
    Frames(1);
    engine::GameObject* attacker = rt.CreateGameObject("Robot");
    engine::Collider* attack = Hitter("PlayerAttack", rt.CreateGameObject("Arm", attacker));
    hit->OnTriggerEnter(*attack);
    hit->OnTriggerEnter(*attack);
    EXPECT_FALSE(hit->broken());
    hit->OnTriggerEnter(*attack);
    EXPECT_TRUE(hit->broken());
    // The break animation's last event removes the whole prop.
    const auto ref = parent->Ref();
    EXPECT_TRUE(hit->OnNamedEvent(engine::NamedEvent("DestroyParent", {}, "break", 1)));
    Frames(1);
    EXPECT_TRUE(ref.expired());

    engine::GameObject* crate = rt.CreateGameObject("Crate");
    auto* medium = crate->AddComponent<DestructableHitBehaviour>();
    medium->type = DestructableType::MEDIUM;
    Frames(1);
    medium->OnTriggerEnter(*attack);
    Wait(3.9);
    // The large prop is already gone, so any behaviour found here is the crate's. It is still
    // there after 3.9 seconds and gone by 4.1.
    EXPECT_NE(rt.FindObjectOfType<DestructableHitBehaviour>(), nullptr);
    Wait(0.2);
    EXPECT_EQ(rt.FindObjectOfType<DestructableHitBehaviour>(), nullptr);
}

TEST_F(PropsTest, TheCityTemplatesSoundWithTheEffectsTheLevelLoaded) {
    // The clips have to be in the master's table before the templates are instantiated below, so
    // their audio sources can find them. Silent half-second clips are enough, since only the
    // playing state is checked.
    for (const char* key : {"city_pickup", "city_prop_break", "city_prop_hit", "city_altar_alert", "city_altar_open",
                            "city_altar_hum"})
        master->loadedObjects[key] =
            engine::Asset::Of<engine::AudioClip>("audio", engine::AudioClip::Silent(key, 0.5));
    rt.LoadScene("MainMenu_Scene");
    Frames(1);
    auto* pickup = rt.Instantiate(engine::TemplateData{"CityPickup", "Milk Bottle", R"({"itemType":2})"})
                       ->GetComponent<ItemPickupBehaviour>();
    ASSERT_NE(pickup->pickupAudio, nullptr);
    // The behaviour is looked for below the root as well. A hit count of 2 makes the single hit in
    // this test a hit that does not break the prop.
    auto* prop = rt.Instantiate(engine::TemplateData{"CityProp", "Crate", R"({"type":2,"hitCount":2})"})
                     ->GetComponentInChildren<DestructableHitBehaviour>();
    ASSERT_NE(prop->audioSource, nullptr);
    auto* altar = rt.Instantiate("BossAltarBuilding")->GetComponent<BossAltarBuildingBehaviour>();
    Frames(2);

    pickup->OnTriggerEnter(*Hitter("Player"));
    EXPECT_TRUE(pickup->pickupAudio->isPlaying()) << "the pickup's chime";
    engine::GameObject* robot = rt.CreateGameObject("Robot");
    prop->OnTriggerEnter(*Hitter("PlayerAttack", rt.CreateGameObject("Arm", robot)));
    EXPECT_TRUE(prop->audioSource->isPlaying()) << "a hit that does not break it yet";
    ASSERT_EQ(altar->altarClips.size(), 3u);
    EXPECT_TRUE(altar->OnNamedEvent(engine::NamedEvent("PlayHologramSound", {}, "open", 1)));
    // Of the three clips the hologram uses the last one, and it loops until the close event stops
    // it.
    EXPECT_EQ(altar->audioSource->clip(), altar->altarClips[2]);
    EXPECT_TRUE(altar->audioSource->isPlaying() && altar->audioSource->loop()) << "the hologram hums on";
    EXPECT_TRUE(altar->OnNamedEvent(engine::NamedEvent("PlayCloseSound", {}, "close", 1)));
    EXPECT_FALSE(altar->audioSource->isPlaying());
}

TEST_F(PropsTest, TheMinimapSlidesOpenAndClosed) {
    engine::GameObject* panelObject = rt.CreateGameObject("Minimap");
    auto* rect = panelObject->AddComponent<engine::UIRect>();
    // The closed position. Opening moves the panel 305 units to the right, from x = -838 to x =
    // -533, and leaves y alone.
    rect->SetAnchoredPosition({-838, 200});
    auto* map = panelObject->AddComponent<MinimapBehaviour>();
    Frames(1);
    Post(DvMessageCenter::UIBUTTON_MINI_MAP);
    EXPECT_TRUE(map->isOpen);
    // A quarter of a second in, the panel must be strictly between its two ends, which shows that
    // it slides and does not jump. By 0.55 seconds it must have arrived exactly.
    Wait(0.25);
    EXPECT_GT(rect->anchoredPosition().x, -838);
    EXPECT_LT(rect->anchoredPosition().x, -533);
    Wait(0.3);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -533);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 200);
    // The same message toggles: sent while the map is open, it brings the panel back to where it
    // began.
    Post(DvMessageCenter::UIBUTTON_MINI_MAP);
    Wait(0.6);
    EXPECT_FALSE(map->isOpen);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -838);
}

}  // namespace
}  // namespace vexor::testing
