// A weight-balanced binary search tree that allows equal values. Every node knows the
// number of nodes in its subtree; a node whose one side holds more than Ratio times the
// other side plus Slack nodes is rotated. The in-order walk is the sorted order.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

#include "vok/ArrayBase.h"

namespace vok {

template <class T, class Comparator, unsigned Ratio, unsigned Slack>
class Btree : public Container {
public:
    struct Node {
        explicit Node(T value) : value(std::move(value)) {}

        std::uint32_t count = 1;  // nodes in this subtree, itself included
        Node* parent = nullptr;
        std::unique_ptr<Node> left;
        std::unique_ptr<Node> right;
        T value;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() noexcept = default;
        explicit const_iterator(const Node* node) noexcept : node(node) {}
        reference operator*() const noexcept { return node->value; }
        pointer operator->() const noexcept { return &node->value; }
        const_iterator& operator++() noexcept {
            node = Btree::next(node);
            return *this;
        }
        const_iterator operator++(int) noexcept {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator&) const noexcept = default;

    private:
        const Node* node = nullptr;
    };

    explicit Btree(Comparator comparator = Comparator()) : comparator(std::move(comparator)) {}
    Btree(const Btree&) = delete;
    Btree& operator=(const Btree&) = delete;
    ~Btree() = default;

    // Adds a value; equal values are kept side by side.
    void insert(T value) {
        auto node = std::make_unique<Node>(std::move(value));
        if (root)
            insertBelow(root, std::move(node), Placement::byValue);
        else
            root = std::move(node);
        ++count;
    }

    // Frees every node.
    void clear() noexcept {
        root.reset();
        count = 0;
    }

    // The node holding the smallest value, null for an empty tree.
    const Node* getLeftmost() const noexcept {
        const Node* node = root.get();
        while (node && node->left) node = node->left.get();
        return node;
    }
    // The in-order successor, null after the last node.
    static const Node* next(const Node* node) noexcept {
        if (node->right) {
            node = node->right.get();
            while (node->left) node = node->left.get();
            return node;
        }
        while (node->parent && node->parent->right.get() == node) node = node->parent;
        return node->parent;
    }

    const Node* getRoot() const noexcept { return root.get(); }
    const_iterator begin() const noexcept { return const_iterator(getLeftmost()); }
    const_iterator end() const noexcept { return const_iterator(); }

private:
    using Slot = std::unique_ptr<Node>;

    // A single node finds its place by comparison. A whole subtree moved by a rotation
    // lies entirely on one side of the nodes it joins, so it goes to their outermost
    // place: comparing only its root would let equal keys steer it to the wrong side.
    enum class Placement { byValue, leftmost, rightmost };

    static std::uint32_t countOf(const Slot& slot) noexcept { return slot ? slot->count : 0; }

    bool goesLeft(const Node& subtree, const Node& node, Placement placement) const {
        if (placement != Placement::byValue) return placement == Placement::leftmost;
        const int c = comparator(subtree.value, node.value);
        if (c != 0) return c < 0;
        return !(countOf(node.right) < countOf(node.left));
    }

    // Inserts the subtree below the node held by slot, then rebalances that node.
    void insertBelow(Slot& slot, Slot subtree, Placement placement) {
        Node& node = *slot;
        node.count += subtree->count;
        Slot& child = goesLeft(*subtree, node, placement) ? node.left : node.right;
        if (child) {
            insertBelow(child, std::move(subtree), placement);
        } else {
            subtree->parent = &node;
            child = std::move(subtree);
        }
        rebalance(slot);
    }

    void rebalance(Slot& slot) {
        const std::uint32_t a = countOf(slot->left);
        const std::uint32_t b = countOf(slot->right);
        if (std::uint64_t(Ratio) * a + Slack < b)
            rotate(slot, &Node::left, &Node::right, Placement::leftmost);
        else if (std::uint64_t(Ratio) * b + Slack < a)
            rotate(slot, &Node::right, &Node::left, Placement::rightmost);
    }

    // The heavy child takes the node's place: the light subtree moves below the heavy
    // child (at its outermost place on the light side), then the node itself is inserted
    // below the heavy child again.
    void rotate(Slot& slot, Slot Node::*light, Slot Node::*heavy, Placement lightSide) {
        Slot node = std::move(slot);
        if (Slot moved = std::move((*node).*light)) {
            moved->parent = nullptr;
            insertBelow((*node).*heavy, std::move(moved), lightSide);
        }
        Slot risen = std::move((*node).*heavy);
        risen->parent = node->parent;
        node->parent = nullptr;
        node->count = 1;
        slot = std::move(risen);
        insertBelow(slot, std::move(node), Placement::byValue);
    }

    Slot root;
    Comparator comparator;
};

}  // namespace vok
