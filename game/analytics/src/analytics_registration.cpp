/*
 * Enters the analytics document types in the engine's type registry, and must run before documents
 * that name them load.
 */
#include "game/analytics/analytics_registration.h"

#include "engine/io/type_registry.h"
#include "game/analytics/ads.h"
#include "game/analytics/ads_settings.h"

void RegisterAnalyticsTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Quelbo::Analytics::AdsSettings>();
    TypeRegistry::Register<Quelbo::Analytics::Ads>();
}
