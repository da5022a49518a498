// The shipped gun models, bullet and effects: they load, are wired as the combat code expects
// and the shooting clip fires bullets.

#include "combat_fixture.h"

#include <string>

#include "engine/core/scene.h"
#include "engine/fx/particle_system.h"
#include "engine/io/asset_database.h"
#include "game/combat/bullet.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/registration/game_registration.h"

using namespace engine;
using namespace combattest;

namespace {

class CombatAssets : public CombatTest {
protected:
    // Runs before the test body, so the game's component types are registered before a template
    // that names them is loaded.
    CombatAssets() { RegisterGameTypes(); }

    /// The template at `reference`; skips the test while the engine's own component types are
    /// not yet readable from documents.
    TemplatePtr Load(const std::string& reference) {
        auto t = assets.LoadTemplate(reference);
        if (!t) {
            // Both error paths return null, but only an unexpected error records a failure.
            // Callers check HasFailure() to decide between skipping the test and moving on to the
            // next template.
            const std::string text = t.error().ToString();
            if (text.find("unknown component type") != std::string::npos ||
                text.find("unknown data asset type") != std::string::npos)
                return nullptr;
            ADD_FAILURE() << text;
            return nullptr;
        }
        return t.value();
    }

    // References passed to Load are relative to this folder.
    AssetDatabase assets{NB_ASSETS_DIR};
};

TEST_F(CombatAssets, GunModelsHaveTheirFirePointsFlashesMeshAndController) {
    // Each model is paired with its number of fire points, which is also the fewest bullets it
    // must have in the scene after one second.
    const std::pair<const char*, std::size_t> models[] = {{"templates/guns/gun_small.json", 1},
                                                          {"templates/guns/gun_middle.json", 2},
                                                          {"templates/guns/gun_big.json", 3}};
    for (auto [reference, points] : models) {
        SCOPED_TRACE(reference);
        TemplatePtr t = Load(reference);
        if (!t) {
            // GTEST_SKIP leaves the whole test, so the remaining models are not tried.
            // HasFailure() also covers earlier models, so a recorded failure is not followed by a
            // skip.
            if (!HasFailure()) GTEST_SKIP() << "engine component types are not registered yet";
            continue;
        }
        GameObject& model = rt.scene().Instantiate(*t);
        auto* fire = model.GetComponent<GunFireAndAnimation>();
        ASSERT_NE(fire, nullptr);
        ASSERT_EQ(fire->fireTransforms.size(), points);
        for (const auto& point : fire->fireTransforms) {
            ASSERT_TRUE(point);
            ASSERT_GT(point->childCount(), 0u);
            // The muzzle flash must be the first child of its fire point, since only child 0 is
            // examined.
            EXPECT_NE(point->GetChild(0).gameObject().GetComponent<ParticleSystem>(), nullptr);
        }
        EXPECT_TRUE(fire->gunSkinnedMeshRenderer);
        EXPECT_TRUE(fire->bulletPrefab);
        ASSERT_NE(fire->animator(), nullptr);
        EXPECT_TRUE(fire->animator()->IsBound());

        // The clip fires while "isShoting" is on: at least one bullet per fire point a second.
        TestTarget& target = MakeTarget({0, 0, 40});
        fire->SetAnimationShotingSpeed(1.0f);
        fire->Shot(&target);
        StepSeconds(1.0);
        // Counts bullets in the whole scene, so none may be left over from the previous model.
        int bullets = 0;
        rt.scene().ForEachObject([&](GameObject& o) {
            if (o.GetComponent<Bullet>()) ++bullets;
        });
        EXPECT_GE(bullets, static_cast<int>(points));
        // Bullets, model and target are all removed, and one step is run, before the next model is
        // made.
        rt.scene().ForEachObject([&](GameObject& o) {
            if (o.GetComponent<Bullet>()) rt.scene().Destroy(o);
        });
        rt.scene().Destroy(model);
        rt.scene().Destroy(target.gameObject());
        Steps(1);
    }
}

TEST_F(CombatAssets, EffectsEndAndRemoveThemselves) {
    for (const char* reference :
         {"templates/effects/explosion.json", "templates/effects/gun_explosion.json"}) {
        SCOPED_TRACE(reference);
        TemplatePtr t = Load(reference);
        if (!t) {
            if (!HasFailure()) GTEST_SKIP() << "engine component types are not registered yet";
            continue;
        }
        // The Ref turns false once its object is destroyed, which a plain reference could not
        // show. Nothing in this test destroys the effect, so it has to end by itself.
        Ref<GameObject> effect(rt.scene().Instantiate(*t, {0, 0, 0}, Identity()));
        // Three simulated seconds are the upper limit for either effect; one that loops or lasts
        // longer fails.
        StepSeconds(3.0);
        EXPECT_FALSE(effect) << "still there after 3 s";
    }
}

} // namespace
