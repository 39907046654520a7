/*
 * Holds a list as one shared pointer to a const vector, so a copy shares the elements instead of
 * duplicating them. An empty list is always a null pointer, and every reader goes through
 * `items()` or tests the pointer to cover that case.
 */
#pragma once

#include <memory>
#include <vector>

// An immutable list held by shared ownership, so snapshots can share unchanged lists cheaply.
template <class T> class SharedList {
public:
    SharedList() = default;
    // The emptiness test runs before the move, so an empty vector costs no allocation.
    SharedList(std::vector<T> items)
        : items_(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items))) {}
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    // The empty fallback is a static, so the reference stays valid and `begin()` and `end()` of an
    // empty list belong to the same vector.
    const std::vector<T>& items() const { return items_ ? *items_ : empty(); }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }
    size_t size() const { return items_ ? items_->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    // Needs `i < size()`; an empty list has no vector to index.
    const T& operator[](size_t i) const { return (*items_)[i]; }
    // Whether both hold the very same list.
    bool sameAs(const SharedList& o) const { return items_ == o.items_; }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        return a.items_ == b.items_ || a.items() == b.items();
    }

private:
    static const std::vector<T>& empty() {
        static const std::vector<T> none;
        return none;
    }
    std::shared_ptr<const std::vector<T>> items_;
};
