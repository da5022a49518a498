// Sounds as data: a SoundEffect plays its clip through the game's audio player when its object
// is created or switched on, and the shipped templates carry the battle's sounds (a shot with
// each bullet, a clank with each hit, a bang with each explosion, a blip when a unit leaves the
// base and when it arrives, a bonk when the empty base ignores a tap, a chime as a checkpoint
// line starts, a fanfare with each result panel), and the scene's sea ambience and music loop for
// the whole session: started with the first load, they run on through scene reloads (a won level, a
// retry) without starting over or doubling, and a session sound that is removed stops.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "game/combat/player_gun.h"
#include "game/core/audio_player.h"
#include "game/core/game_manager.h"
#include "game/player/player_ship_base.h"
#include "game/registration/game_registration.h"
#include "game/world/sound_effect.h"

namespace {

class SoundEffectTest : public ::testing::Test {
protected:
    SoundEffectTest() {
        RegisterGameTypes();
        rt.RegisterScene("MainScene", db.SceneSourceFor("scenes/MainScene.json"));
        EXPECT_TRUE(rt.LoadSceneNow("MainScene"));
        rt.Run(2);
        Audio().ClearLog();
    }

    engine::AudioOutput& Audio() { return rt.Service<engine::AudioOutput>(); }
    /// The clips played since the log was last cleared, in order.
    std::vector<std::string> Played() {
        std::vector<std::string> clips;
        for (const engine::PlayedClip& p : Audio().played())
            clips.push_back(p.clip.asset);
        return clips;
    }
    engine::GameObject& Spawn(const std::string& ref) {
        auto t = db.LoadTemplate(ref);
        EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().ToString());
        return rt.scene().Instantiate(*t.value());
    }

    engine::LogCapture log;
    engine::AssetDatabase db{NB_ASSETS_DIR};
    engine::Runtime rt;
};

TEST_F(SoundEffectTest, ShippedTemplatesSoundWhenTheyAreMade) {
    const std::pair<const char*, const char*> cases[] = {
        {"templates/bullets/bullet.json", "sounds/shot.wav"},
        {"templates/bullets/enemy_bullet.json", "sounds/enemy_shot.wav"},
        {"templates/effects/hit_spark.json", "sounds/hit.wav"},
        {"templates/effects/explosion.json", "sounds/explosion.wav"},
        {"templates/effects/gun_explosion.json", "sounds/explosion.wav"},
        {"templates/units/running_unit.json", "sounds/unit_sent.wav"},
        {"templates/checkpoint/checkpoint_line.json", "sounds/checkpoint.wav"},
    };
    for (auto [ref, clip] : cases) {
        SCOPED_TRACE(ref);
        Audio().ClearLog();
        Spawn(ref);
        EXPECT_EQ(Played(), std::vector<std::string>{clip});
    }
}

TEST_F(SoundEffectTest, ResultPanelsSoundEachTimeTheyShow) {
    for (auto [path, clip] : {std::pair{"UI/Win/WinPanel", "sounds/win.wav"},
                              std::pair{"UI/Lose/LosePanel", "sounds/lose.wav"}}) {
        SCOPED_TRACE(path);
        engine::GameObject* panel = rt.scene().FindPath(path);
        ASSERT_NE(panel, nullptr);
        Audio().ClearLog();
        EXPECT_TRUE(Played().empty()); // hidden panels are silent
        panel->SetActive(true);
        panel->SetActive(false);
        panel->SetActive(true);
        EXPECT_EQ(Played(), (std::vector<std::string>{clip, clip}));
        panel->SetActive(false);
    }
}

TEST_F(SoundEffectTest, WithoutAnAudioPlayerNothingSounds) {
    // Nothing published: the audio player is gone once the frame that removes it ends.
    rt.scene().Destroy(GameManager::audioPlayer()->gameObject());
    rt.Step();
    Audio().ClearLog();
    Spawn("templates/effects/hit_spark.json");
    EXPECT_TRUE(Played().empty());
}

TEST_F(SoundEffectTest, DataOutOfRangeIsRefusedWithItsPlace) {
    const char* docs[] = {
        R"({"kind": "template", "name": "S", "components": [{"type": "SoundEffect", "fields":
            {"clip": {"asset": "sounds/hit.wav", "duration": 0.2}, "volume": 1.5}}]})",
        R"({"kind": "template", "name": "S", "components": [{"type": "SoundEffect"}]})",
    };
    for (const char* doc : docs) {
        auto t = db.ParseTemplate(doc, "sound.json");
        ASSERT_FALSE(t.ok());
        EXPECT_NE(t.error().ToString().find("sound.json"), std::string::npos);
        EXPECT_NE(t.error().ToString().find("components[0]"), std::string::npos)
            << t.error().ToString();
    }
}

// The empty base's dull blip: only when a tap is ignored, never at creation, and not for a
// tap the base can pay.
TEST_F(SoundEffectTest, TheEmptyBaseBlipsOnlyForAnIgnoredTap) {
    PlayerShipBase* base = rt.scene().FindPath("PlayerShip/Base")->GetComponent<PlayerShipBase>();
    ASSERT_NE(base, nullptr);
    PlayerGun* gun = rt.scene().FindPath("PlayerShip/GunCenter")->GetComponent<PlayerGun>();
    ASSERT_NE(gun, nullptr);
    auto blips = [&] {
        const std::vector<std::string> played = Played();
        return std::count(played.begin(), played.end(), "sounds/base_empty.wav");
    };
    EXPECT_EQ(blips(), 0) << "silent until a tap is ignored";
    base->AddUnitsToBase(1);
    const int32_t paid = base->baseUnits();
    for (int32_t i = 0; i < paid; ++i)
        base->TryUpdateBase(gun);
    EXPECT_EQ(blips(), 0) << "paid taps do not blip";
    ASSERT_EQ(base->baseUnits(), 0);
    base->TryUpdateBase(gun);
    EXPECT_EQ(blips(), 1);
}

TEST_F(SoundEffectTest, AmbienceAndMusicLoopOnceAcrossSceneLoads) {
    std::set<std::string> clips;
    for (const auto& [id, loop] : Audio().loops()) {
        clips.insert(loop.clip.asset);
        EXPECT_GT(loop.volume, 0.0f);
        EXPECT_LT(loop.volume, 0.5f); // under the battle, not over it
    }
    EXPECT_EQ(clips, (std::set<std::string>{"sounds/music_loop.ogg", "sounds/sea_ambience.ogg"}));
    const std::map<engine::AudioLoopId, engine::PlayingLoop> before = Audio().loops();

    for (int load = 0; load < 3; ++load) {
        rt.LoadScene("MainScene");
        rt.Run(3);
    }
    ASSERT_EQ(Audio().loops().size(), 2u);
    auto it = before.begin();
    for (const auto& [id, loop] : Audio().loops()) // the very same loops, never started again
        EXPECT_EQ(id, (it++)->first);
    for (const char* name : {"SeaAmbience", "Music"})
        EXPECT_EQ(std::count_if(rt.scene().roots().begin(), rt.scene().roots().end(),
                                [&](const auto& root) {
                                    return root->name() == name && !root->IsDestroyRequested();
                                }),
                  1)
            << name;

    rt.scene().Destroy(*rt.scene().FindRoot("Music"));
    rt.Run(1);
    ASSERT_EQ(Audio().loops().size(), 1u);
    EXPECT_EQ(Audio().loops().begin()->second.clip.asset, "sounds/sea_ambience.ogg");
}

} // namespace
