#pragma once
// Registers the document types of the in-house ads and analytics library.

/// Registers the AdsSettings data asset and the Ads component with engine::TypeRegistry.
void RegisterAnalyticsTypes();
