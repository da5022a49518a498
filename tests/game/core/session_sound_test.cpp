// The sea ambience and the music of the shipped scene loop for the whole session: started with
// the first load, they run on through scene reloads (a won level, a retry) without starting
// over or doubling, and a session sound that is removed stops.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/audio/audio_output.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/io/asset_database.h"
#include "game/core/game_manager.h"
#include "game/core/game_registration.h"

namespace {

class SessionSoundTest : public ::testing::Test {
protected:
    SessionSoundTest() {
        GameManager::ResetStaticsForTests();
        RegisterGameTypes();
        rt.RegisterScene("MainScene", db.SceneSourceFor("scenes/MainScene.json"));
        EXPECT_TRUE(rt.LoadSceneNow("MainScene"));
        rt.Run(2);
    }
    ~SessionSoundTest() override { GameManager::ResetStaticsForTests(); }

    const std::map<engine::AudioLoopId, engine::PlayingLoop>& Loops() {
        return rt.Service<engine::AudioOutput>().loops();
    }
    int Roots(const std::string& name) {
        int n = 0;
        for (const auto& root : rt.scene().roots())
            n += root->name() == name && !root->IsDestroyRequested() ? 1 : 0;
        return n;
    }

    engine::AssetDatabase db{NB_ASSETS_DIR};
    engine::Runtime rt;
};

TEST_F(SessionSoundTest, AmbienceAndMusicLoopOnceAcrossSceneLoads) {
    std::set<std::string> clips;
    for (const auto& [id, loop] : Loops()) {
        clips.insert(loop.clip.asset);
        EXPECT_GT(loop.volume, 0.0f);
        EXPECT_LT(loop.volume, 0.5f); // under the battle, not over it
    }
    EXPECT_EQ(clips, (std::set<std::string>{"sounds/music_loop.wav", "sounds/sea_ambience.wav"}));
    const auto before = Loops();

    for (int load = 0; load < 3; ++load) {
        rt.LoadScene("MainScene");
        rt.Run(3);
    }
    ASSERT_EQ(Loops().size(), 2u);
    auto it = before.begin();
    for (const auto& [id, loop] : Loops()) // the very same loops, never started again
        EXPECT_EQ(id, (it++)->first);
    EXPECT_EQ(Roots("SeaAmbience"), 1);
    EXPECT_EQ(Roots("Music"), 1);

    rt.scene().Destroy(*rt.scene().FindRoot("Music"));
    rt.Run(1);
    ASSERT_EQ(Loops().size(), 1u);
    EXPECT_EQ(Loops().begin()->second.clip.asset, "sounds/sea_ambience.wav");
}

} // namespace
