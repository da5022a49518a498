#pragma once
// Field-table helper for the player ship's components: run-time state kept in a member with a
// trailing underscore (read through an accessor of the plain name) is written by the state dump
// under the plain name, so dumps and documents use the same names as the code's accessors.

#include "engine/io/fields.h"

/// A derived field `member` written by the dump under `key` (inside NB_FIELDS).
#define NB_PLAYER_STATE(member, key)                                                               \
    ::engine::detail::MakeField<NbFieldOwner, &NbFieldOwner::member>(key,                          \
                                                                     ::engine::FieldRole::State)
