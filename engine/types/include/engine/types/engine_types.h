#pragma once
// Registration of the engine's own document types: the render-state, UI, particle, physics and
// animation components, the records they hold (meshes, materials, bursts, gradients, audio
// clips, ...), their enumerations and the AnimatorController data asset type. The program calls
// RegisterEngineTypes at start, before any document loads, and before registering game types
// whose fields hold engine records.

namespace engine {

/// Registers every engine component, record, enumeration and data asset type (idempotent).
void RegisterEngineTypes();

} // namespace engine
