#pragma once
// SessionSound: keeps its object, and the sound sources on it, for the whole session. The first
// object of its name survives scene loads; the copy that a later load of the scene brings
// removes itself on creation, before its sources start (list this component before them), so
// the sea ambience and the music loop run on across levels, retries and results without
// starting over or playing twice.

#include "engine/core/component.h"
#include "engine/io/field_table_fwd.h"

class SessionSound : public engine::Component {
    NB_COMPONENT(SessionSound, engine::Component)

protected:
    void OnCreate() override;
};

NB_DECLARE_FIELDS(SessionSound)
