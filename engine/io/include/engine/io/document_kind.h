#pragma once
// What an asset document is and how much one may hold: shared by the asset database and the
// document reader below it, so that neither needs the other's header for them.

#include <cstddef>

namespace engine {

/// What a document's "kind" says it is.
enum class DocumentKind { Template, Scene, Asset };

/// How many objects one template or scene may hold once its nested templates are expanded.
inline constexpr std::size_t kMaxDocumentObjects = 20000;

} // namespace engine
