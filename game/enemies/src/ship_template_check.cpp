/*
 * Decides from a loaded template whether its root describes a ship that can fight, and words the
 * problem if not. CheckShipTemplate collects the enemy classes on the root, rejects more than one,
 * then requires the single one to refer to the war object its kind needs. RefersToA answers that
 * last question by following the component's reference paths through the template tree.
 */
#include "game/enemies/ship_template_check.h"

#include "engine/io/asset_database.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_distance.h"
#include "game/enemies/enemy_gun.h"
#include "game/enemies/enemy_shield.h"
#include "game/enemies/enemy_suicide.h"

#include <vector>

namespace {

// True when one of the objects `recipe` refers to carries a T. The reference fields of the
// enemy classes are their war object and nothing else, so this says whether it was named.
template <class T>
bool RefersToA(const engine::TemplateNode& root, const engine::ComponentSpec& recipe) {
    // Paths are looked up from the template's root. One that finds no node, or a node without a T,
    // is passed over, so a component with no references gives false.
    for (const std::string& path : engine::ReferencedObjectPaths(recipe))
        if (const engine::TemplateNode* node = engine::FindTemplateNode(root, path))
            if (engine::FindComponentSpec<T>(*node)) return true;
    return false;
}

} // namespace

std::optional<std::string> CheckShipTemplate(const engine::Template& ship) {
    const engine::TemplateNode& root = ship.root;
    std::vector<const engine::ComponentSpec*> enemies;
    // Entries without a type are skipped. The collected pointers point into the caller's template,
    // which stays unchanged during the check.
    for (const engine::ComponentSpec& recipe : root.components)
        if (recipe.type && recipe.type->IsA(Enemy::StaticType())) enemies.push_back(&recipe);

    if (enemies.size() > 1) {
        // Two classes are joined as "EnemyDistance, EnemySuicide", giving "has 2 enemy classes on
        // its root object (EnemyDistance, EnemySuicide)".
        std::string names;
        for (const engine::ComponentSpec* e : enemies)
            names += (names.empty() ? "" : ", ") + e->type->name;
        return "has " + std::to_string(enemies.size()) + " enemy classes on its root object (" +
               names +
               "); keep exactly one: EnemyDistance for a ship that stops and shoots, "
               "EnemySuicide for one that rams";
    }
    // At most one entry is left here; null stands for a root with no enemy class and falls through
    // to the last message.
    const engine::ComponentSpec* enemy = enemies.empty() ? nullptr : enemies.front();
    if (enemy && enemy->type->IsA(EnemyDistance::StaticType())) {
        if (RefersToA<EnemyGun>(root, *enemy)) return std::nullopt;
        return "has an EnemyDistance on its root object that names no enemyGun; set its "
               "enemyGun to the path of the child object carrying the ship's EnemyGun";
    }
    if (enemy && enemy->type->IsA(EnemySuicide::StaticType())) {
        if (RefersToA<EnemyShield>(root, *enemy)) return std::nullopt;
        return "has an EnemySuicide on its root object that names no shield; set its shield to "
               "the path of the child object carrying the ship's EnemyShield";
    }
    // Reached with no enemy class, or with one that is neither kind; a plain Enemy adds " (its
    // Enemy is neither)".
    std::string found = enemy ? " (its " + enemy->type->name + " is neither)" : "";
    return "has no EnemyDistance or EnemySuicide on its root object" + found +
           "; give its root an EnemyDistance with its enemyGun (a ship that stops and shoots) "
           "or an EnemySuicide with its shield (one that rams), or the ship stays idle and its "
           "wave never ends";
}
