/*
 * Builds one JSON tree of a running game: clock and pointer, the GameManager statics, then the
 * scene's objects keyed by path with their components. DumpState first walks the scene to give
 * each object a path; that one table then names objects in the statics, in component fields
 * (through the write context) and as keys. WriteStateDump saves the tree as text, and StateHash
 * hashes the same text, so a changed key, value or order here changes the hash too.
 */
#include "apps/support/state_dump.h"

#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/atomic_file.h"
#include "engine/io/fields.h"
#include "engine/io/type_registry.h"
#include "game/core/audio_player.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/level/level.h"

namespace app {
namespace {

using engine::JsonOut;

/// Unique paths of every object, in ForEachObject order.
class ObjectPaths {
public:
    // The walk must reach a parent before its children: the parent's path is looked up with at(),
    // which throws if it has not been stored yet.
    explicit ObjectPaths(const engine::Scene& scene) {
        scene.ForEachObject([this](engine::GameObject& o) {
            const engine::Transform* parent = o.transform().parent();
            const std::string prefix = parent ? paths_.at(&parent->gameObject()) + "/" : "";
            // Counts objects with the same parent path and name. Two "Gun" objects under "Ship"
            // become "Ship/Gun" and "Ship/Gun#2". The parent's path already carries its own
            // suffix, so children of "Ship#2" are counted apart from those of "Ship".
            int& seen = seen_[prefix + o.name()];
            ++seen;
            std::string path = prefix + o.name();
            if (seen > 1) {
                path += '#';
                path += std::to_string(seen);
            }
            paths_[&o] = path;
            order_.push_back(&o);
        });
    }
    // Throws std::out_of_range for an object that was not in the scene when the walk ran.
    const std::string& Of(const engine::GameObject& o) const { return paths_.at(&o); }
    const std::vector<engine::GameObject*>& Order() const { return order_; }

private:
    // Keyed by address, so the table holds only while those objects live; DumpState builds a new
    // one for each dump.
    std::unordered_map<const engine::GameObject*, std::string> paths_;
    std::map<std::string, int> seen_;
    std::vector<engine::GameObject*> order_;
};

// A null component gives a default JsonOut; otherwise the result is the path of the object that
// holds the component, which must be in the walked scene.
JsonOut PathOrNull(const ObjectPaths& paths, const engine::Component* c) {
    return c ? JsonOut::String(paths.Of(c->gameObject())) : JsonOut();
}

JsonOut GameManagerStatics(const ObjectPaths& paths, const engine::WriteContext& ctx) {
    JsonOut gm = JsonOut::Object();
    gm.Set("stageManager", PathOrNull(paths, GameManager::stageManager()));
    gm.Set("stageProgressManager", PathOrNull(paths, GameManager::stageProgressManager()));
    gm.Set("level", PathOrNull(paths, GameManager::level()));
    gm.Set("audioPlayer", PathOrNull(paths, GameManager::audioPlayer()));
    const GameConfig* config = GameManager::GameConfig();
    // A config with an empty asset path gets a fixed text, so it can be told apart from having no
    // config.
    gm.Set("GameConfig",
           config ? JsonOut::String(config->assetPath().empty() ? std::string("(made in code)")
                                                                : config->assetPath())
                  : JsonOut());
    gm.Set("currentCheckpoint", JsonOut::Int(GameManager::currentCheckpoint));
    gm.Set("unitsFromGuns", JsonOut::Int(GameManager::unitsFromGuns));
    JsonOut guns = JsonOut::Array();
    for (GunType t : GameManager::gunTypes)
        guns.Push(engine::FieldCodec<GunType>::Write(t, ctx));
    gm.Set("gunTypes", std::move(guns));
    gm.Set("currentLevel", JsonOut::Int(GameManager::currentLevel));
    gm.Set("currentLevelCount", JsonOut::Int(GameManager::currentLevelCount));
    gm.Set("loopLevels", JsonOut::Int(GameManager::loopLevels));
    gm.Set("loadLevelIndex", JsonOut::Int(GameManager::loadLevelIndex));
    return gm;
}

} // namespace

JsonOut DumpState(engine::Runtime& runtime) {
    const engine::Scene& scene = runtime.scene();
    ObjectPaths paths(scene);
    engine::WriteContext ctx;
    ctx.includeState = true;
    // Holds paths by reference, so the context must not be used after this function's table is
    // gone.
    ctx.objectPath = [&paths](const engine::GameObject& o) { return paths.Of(o); };

    JsonOut root = JsonOut::Object();
    root.Set("format", JsonOut::Int(1));
    root.Set("scene", JsonOut::String(runtime.sceneName()));
    root.Set("frame", JsonOut::Int(static_cast<int64_t>(runtime.time().frameCount)));
    root.Set("time", JsonOut::Number(runtime.time().time));
    root.Set("unscaledTime", JsonOut::Number(runtime.time().unscaledTime));
    JsonOut pointer = JsonOut::Object();
    pointer.Set("held", JsonOut::Bool(runtime.pointer().held));
    pointer.Set("position",
                engine::FieldCodec<engine::Vec2>::Write(runtime.pointer().position, ctx));
    root.Set("pointer", std::move(pointer));

    JsonOut statics = JsonOut::Object();
    statics.Set("GameManager", GameManagerStatics(paths, ctx));
    root.Set("statics", std::move(statics));

    JsonOut objects = JsonOut::Object();
    // Follows the walk's order, which StateHash relies on when it adds the transforms.
    for (engine::GameObject* o : paths.Order()) {
        JsonOut entry = JsonOut::Object();
        entry.Set("active", JsonOut::Bool(o->activeSelf()));
        // Rotation and scale are not written here; StateHash adds them itself.
        const engine::Vec3 p = o->transform().position();
        entry.Set("position", engine::FieldCodec<engine::Vec3>::Write(p, ctx));
        JsonOut components = JsonOut::Array();
        for (const auto& c : o->components()) {
            // A component waiting to be destroyed is still in the list but is left out of the
            // dump.
            if (c->IsDestroyRequested()) continue;
            JsonOut comp = JsonOut::Object();
            comp.Set("type", JsonOut::String(c->GetType().name));
            comp.Set("enabled", JsonOut::Bool(c->enabled()));
            comp.Set("fields", engine::TypeRegistry::WriteComponent(*c, ctx));
            components.Push(std::move(comp));
        }
        entry.Set("components", std::move(components));
        objects.Set(paths.Of(*o), std::move(entry));
    }
    root.Set("objects", std::move(objects));
    return root;
}

// The whole text is built before the write begins; a failed write comes back in the result.
engine::Result<void> WriteStateDump(engine::Runtime& runtime, const std::filesystem::path& file) {
    return engine::WriteFileAtomically(file, engine::ToJsonText(DumpState(runtime)));
}

} // namespace app
