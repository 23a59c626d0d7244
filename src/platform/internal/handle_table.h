// Handle tables: a handle is a slot index and that slot's generation, never a pointer, so a
// handle whose object was freed never reaches an object made later in the same slot.
#pragma once

#include <cstdint>
#include <vector>

namespace ce::detail {

// Kinds of handles; the kind is part of every handle's value, so a handle of one kind
// passed where another is expected finds nothing.
enum class HandleKind : std::uint8_t { Window = 1, RemoteWindow, Dc, GdiObject, Menu, Icon, Accel };

// A handle's value: generation (never 0) in the upper 32 bits, the slot index above the
// kind's 4 bits. Every value is at least 2^32, so none of them collides with the small
// numbers passed where handles go ((HBRUSH)(COLOR_xxx + 1), HWND_BOTTOM, -1, -2).
constexpr std::uintptr_t MakeHandleValue(HandleKind kind, std::uint32_t index,
                                         std::uint32_t generation) {
    return (static_cast<std::uintptr_t>(generation) << 32) |
           (static_cast<std::uintptr_t>(index) << 4) | static_cast<std::uintptr_t>(kind);
}
static_assert(sizeof(std::uintptr_t) == 8, "handle values need 64 bits");

// The records of one kind of handle. Each table is made once and never destroyed, so the
// records it holds stay reachable until the process ends (the device is not always stopped
// before exit). The table does not own them: the caller frees a record
// after Remove. Add and Remove are rare; Get runs on every call that takes a handle, so it
// is an index, a bounds check and one comparison.
template <class Rec, HandleKind Kind> class HandleTable {
public:
    template <class Handle> Handle Add(Rec* rec) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({0, nullptr, 1});
        }
        Slot& s = slots_[index];
        s.value = MakeHandleValue(Kind, index, s.generation);
        s.rec = rec;
        ++count_;
        return reinterpret_cast<Handle>(s.value);
    }

    // The record of a handle, or null when the handle is not one of this table's live ones.
    template <class Handle> Rec* Get(Handle h) const {
        const auto v = reinterpret_cast<std::uintptr_t>(h);
        const std::size_t index = (v >> 4) & 0x0FFFFFFF;
        return index < slots_.size() && slots_[index].value == v ? slots_[index].rec : nullptr;
    }

    // Ends a handle: the slot's generation moves on, so the handle never resolves again.
    // Returns the record (to be freed by the caller), or null for a handle that was not live.
    template <class Handle> Rec* Remove(Handle h) {
        Rec* rec = Get(h);
        if (!rec) return nullptr;
        Slot& s = slots_[(reinterpret_cast<std::uintptr_t>(h) >> 4) & 0x0FFFFFFF];
        s.value = 0;
        s.rec = nullptr;
        // Generations stay below 2^31 and never 0, so no handle value looks negative or small.
        s.generation = s.generation >= 0x7FFFFFFF ? 1 : s.generation + 1;
        free_.push_back(static_cast<std::uint32_t>(&s - slots_.data()));
        --count_;
        return rec;
    }

    std::size_t Count() const { return count_; }

    // Calls f(handle value, record) for every live handle, in slot order. f must not add or
    // remove handles.
    template <class F> void ForEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.rec) f(s.value, s.rec);
    }

    // The live records, in slot order (a copy, so the caller may remove while walking it).
    std::vector<Rec*> Records() const {
        std::vector<Rec*> out;
        out.reserve(count_);
        for (const Slot& s : slots_)
            if (s.rec) out.push_back(s.rec);
        return out;
    }

private:
    struct Slot {
        std::uintptr_t value; // the live handle's value, 0 while the slot is free
        Rec* rec;
        std::uint32_t generation;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_; // reused last-freed first
    std::size_t count_ = 0;
};

} // namespace ce::detail
