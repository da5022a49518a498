#pragma once
// Internal to the tween module: the additive rotation layer of rotate-by tweens.
//
// A node's local rotation is its base times its rotation offset (see Transform). The offset is
// rebuilt here from scratch once the tweens writing it in a frame are done with it: it is the
// product of the node's channels in the order they were made, and a channel (the rotate-by
// tweens of one top-level tween or sequence on one node) is the product of its members' current
// rotations in timeline order, each member being "Euler angles times progress". Nothing is
// accumulated frame by frame, so the offset has no drift: when every member of a looping
// sequence is back at the start of its loop the channel is exactly the identity. Members about
// the same single axis that follow each other are summed as angles, so +a then -a gives exactly
// zero. The rebuild is a function of the members' progress alone, so rebuilding a node early
// and again after a later write leaves the same offset as one rebuild at the end.
//
// When a channel ends (its tween or sequence is killed or completes), its last rotation is
// folded into the node's base once, so the node does not jump. Direct writes of the rotation
// (Transform::SetRotation, rotate-to tweens) change the base and keep working under the offset.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Transform;

namespace tween_detail {

/// A list that keeps its first N items inline (most channels have one or two members, most
/// nodes one or two channels), so that the per-frame rebuild does not chase heap blocks. The
/// rest go to a heap block made on first need; the list itself stays small (a count, the
/// inline items and one pointer), so that a channel or a node fits one cache line.
template <class T, std::size_t N> class SmallList {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return i < N ? local_[i] : (*spill_)[i - N]; }
    const T& operator[](std::size_t i) const { return i < N ? local_[i] : (*spill_)[i - N]; }
    /// Calls `f` on each item in order (the inline ones without a bounds test per item).
    template <class F> void ForEach(F&& f) const {
        const std::size_t inlineCount = size_ < N ? size_ : N;
        for (std::size_t i = 0; i < inlineCount; ++i)
            f(local_[i]);
        for (std::size_t i = N; i < size_; ++i)
            f((*spill_)[i - N]);
    }
    void push_back(const T& v) {
        if (size_ < N) {
            local_[size_] = v;
        } else {
            if (!spill_) spill_ = std::make_unique<std::vector<T>>();
            spill_->push_back(v);
        }
        ++size_;
    }
    void clear() {
        size_ = 0;
        if (spill_) spill_->clear();
    }
    /// Removes every item equal to `v`, keeping the order of the others.
    void Remove(const T& v) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size_; ++i)
            if (!((*this)[i] == v)) (*this)[kept++] = (*this)[i];
        while (size_ > kept) {
            --size_;
            if (size_ >= N) spill_->pop_back();
        }
    }

private:
    // The count and the inline items first: they are what a per-frame rebuild reads.
    uint32_t size_ = 0;
    std::array<T, N> local_{};
    std::unique_ptr<std::vector<T>> spill_; // items N and after
};

class AdditiveRotations {
public:
    struct Channel;
    struct Node;
    /// Where a rotate-by tween writes its progress.
    struct Slot {
        Channel* channel = nullptr;
        uint32_t member = 0;
    };

    /// Adds a member rotating `node` by `eulerDegrees` to the channel of `rootChannels` on that
    /// node (made if missing and appended to `rootChannels`).
    Slot AddMember(std::vector<Channel*>& rootChannels, Transform& node,
                   const std::shared_ptr<const LifeToken>& nodeToken, const Vec3& eulerDegrees);
    /// Sets a member's progress (0 = no rotation, 1 = its full rotation). The node is rebuilt
    /// when a member of another node is written next, or at the next Flush, whichever comes
    /// first: the channels of one node are usually written one after the other (an object's
    /// sequences are made together), so its rebuild reads them while they are still in the
    /// cache. A node written again after its rebuild is rebuilt again, so after a Flush every
    /// offset is built from its members' last progress, whatever the order of the writes.
    [[gnu::always_inline]] void SetProgress(Slot slot, float progress) {
        Channel& c = *slot.channel;
        if (!c.live) return; // its tween was killed earlier in this step
        c.members[slot.member].progress = progress;
        Node* n = c.node;
        if (n != pending_) {
            if (pending_) RebuildPending();
            pending_ = n;
        }
    }
    /// Ends the channels: folds each one's rotation into its node's base and removes it. The
    /// channel records stay reserved until ReleaseRemoved, so that a tween killed in the middle
    /// of a step cannot write into a channel made for another one.
    void RemoveChannels(const std::vector<Channel*>& channels);
    /// Makes the channels removed so far reusable (after a step).
    void ReleaseRemoved();
    /// Rebuilds the offset of the node written last, if it changed (every other node written
    /// so far was rebuilt when the writes moved on from it).
    void Flush() {
        if (pending_) RebuildPending();
        pending_ = nullptr;
    }
    /// Rebuilds the pending offsets of the nodes above `node`, so its world pose is current.
    void FlushAncestorsOf(const Transform& node);
    /// Number of nodes with live channels.
    std::size_t NodeCount() const { return nodeOf_.size(); }

    // A channel and a node are one cache line each (thousands of rocking nodes are rebuilt
    // every frame, each from its channels). A channel's rotation is not kept: it is worked out
    // from its members whenever its node is rebuilt, which is when one of them changed.
    struct Member {
        Vec3 euler{0.0f}; // the full rotation, Euler degrees
        float progress = 0;
    };
    struct alignas(64) Channel {
        Node* node = nullptr;
        int8_t axis = -1; // the one axis all members turn about, or -1
        bool live = false;
        SmallList<Member, 2> members; // timeline order
    };
    struct alignas(64) Node {
        bool live = false;
        Transform* transform = nullptr;
        std::shared_ptr<const LifeToken> token;
        SmallList<Channel*, 2> channels; // creation order
    };
    static_assert(sizeof(Channel) == 64 && sizeof(Node) == 64, "one cache line each");

private:
    struct Release {
        template <class T> void operator()(T* p) const {
            p->~T();
            BlockPool::Free(p, sizeof(T));
        }
    };
    template <class T> static T* Make() { return new (BlockPool::Allocate(sizeof(T))) T(); }

    Node* NodeFor(Transform& node, const std::shared_ptr<const LifeToken>& token);
    static Quat Value(const Channel& c);
    static Quat GeneralValue(const Channel& c); // members about several axes
    static Quat NodeProduct(const Node& n, const Channel* skip);
    static void Rebuild(Node& n);
    void RebuildPending();

    // Channels and nodes come from the block pool (records keep pointers to them, so they must
    // not move), in the order they are made: a node and its channels, made together when an
    // object's sequences start, are read together every frame and sit side by side.
    std::vector<std::unique_ptr<Channel, Release>> channels_;
    std::vector<Channel*> freeChannels_;
    std::vector<Channel*> removedChannels_;
    std::vector<std::unique_ptr<Node, Release>> nodes_;
    std::vector<Node*> freeNodes_;
    // The node written last, if not rebuilt since: the only one whose offset may be behind its
    // members. Kept here rather than as a flag in each node, so that a frame only reads nodes.
    Node* pending_ = nullptr;
    std::unordered_map<const Transform*, Node*> nodeOf_;
};

} // namespace tween_detail
} // namespace engine
