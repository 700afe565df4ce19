#include "vok/Btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// A key with the order it was inserted in: the tree compares keys only, so equal keys
// are duplicates to it, while the tests can still tell them apart.
struct Item {
    int key;
    int serial;
};

struct ByKey {
    int operator()(const Item& a, const Item& b) const { return (a.key > b.key) - (a.key < b.key); }
};

using Tree = vok::Btree<Item, ByKey, 10, 5>;
using Node = Tree::Node;

// Checks every node: parent link, subtree count, the balance rule, and the search order
// of the whole subtree. Returns the subtree's count.
std::uint32_t checkSubtree(const Node* node, const Node* parent, std::vector<int>& keys) {
    if (!node) return 0;
    EXPECT_EQ(node->parent, parent);
    const std::uint32_t a = checkSubtree(node->left.get(), node, keys);
    keys.push_back(node->value.key);
    const std::uint32_t b = checkSubtree(node->right.get(), node, keys);
    EXPECT_EQ(node->count, a + b + 1);
    EXPECT_LE(b, 10 * a + 5) << "node with key " << node->value.key;
    EXPECT_LE(a, 10 * b + 5) << "node with key " << node->value.key;
    return node->count;
}

void checkTree(const Tree& tree, std::vector<int> inserted) {
    std::vector<int> keys;
    EXPECT_EQ(checkSubtree(tree.getRoot(), nullptr, keys), tree.getCount());
    std::sort(inserted.begin(), inserted.end());
    EXPECT_EQ(keys, inserted) << "the in-order walk is not the sorted order";

    std::vector<int> walked;
    for (const Item& item : tree) walked.push_back(item.key);
    EXPECT_EQ(walked, inserted);
    if (!inserted.empty()) {
        ASSERT_NE(tree.getLeftmost(), nullptr);
        EXPECT_EQ(tree.getLeftmost()->value.key, inserted.front());
    }
}

struct KeySequence {
    const char* name;
    std::function<std::vector<int>()> make;
};

std::vector<int> generate(int n, const std::function<int(int)>& key) {
    std::vector<int> keys;
    for (int i = 0; i < n; ++i) keys.push_back(key(i));
    return keys;
}

std::vector<int> shuffled(int n, int distinct, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<int> keys = generate(n, [distinct](int i) { return i % distinct; });
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

const KeySequence sequences[] = {
    {"ascending", [] { return generate(1000, [](int i) { return i; }); }},
    {"descending", [] { return generate(1000, [](int i) { return 1000 - i; }); }},
    {"all equal", [] { return generate(600, [](int) { return 7; }); }},
    {"two keys, ascending runs", [] { return generate(1000, [](int i) { return i / 500; }); }},
    {"three keys, round robin", [] { return generate(1000, [](int i) { return i % 3; }); }},
    {"few keys, descending runs", [] { return generate(1000, [](int i) { return 9 - i / 100; }); }},
    {"zigzag", [] { return generate(1000, [](int i) { return i % 2 ? i : -i; }); }},
    {"ascending with repeats", [] { return generate(1000, [](int i) { return i / 7; }); }},
    {"random, many duplicates", [] { return shuffled(2000, 5, 1); }},
    {"random, some duplicates", [] { return shuffled(2000, 300, 2); }},
    {"random, distinct", [] { return shuffled(2000, 2000, 3); }},
};

TEST(Btree, KeepsOrderCountsAndBalanceForEverySequence) {
    for (const KeySequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        const std::vector<int> keys = sequence.make();
        Tree tree;
        std::vector<int> inserted;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            tree.insert(Item{keys[i], static_cast<int>(i)});
            inserted.push_back(keys[i]);
            // The invariants hold after every insertion, not only at the end.
            if (i < 64 || i % 97 == 0) checkTree(tree, inserted);
        }
        checkTree(tree, inserted);
        if (testing::Test::HasFailure()) return;
    }
}

TEST(Btree, EmptyTreeAndClear) {
    Tree tree;
    EXPECT_EQ(tree.getLeftmost(), nullptr);
    EXPECT_EQ(tree.begin(), tree.end());
    EXPECT_EQ(tree.getCount(), 0u);

    for (int i = 0; i < 100; ++i) tree.insert(Item{i % 10, i});
    tree.clear();
    EXPECT_EQ(tree.getCount(), 0u);
    EXPECT_EQ(tree.getRoot(), nullptr);
    EXPECT_EQ(tree.begin(), tree.end());

    tree.insert(Item{3, 0});
    checkTree(tree, {3});
}

TEST(Btree, EqualKeysGoToTheLighterSide) {
    // With equal keys a new node goes right only when the right side has fewer nodes, so
    // a run of duplicates spreads out instead of forming a chain.
    Tree tree;
    tree.insert(Item{5, 0});
    tree.insert(Item{5, 1});
    ASSERT_NE(tree.getRoot()->left, nullptr);
    EXPECT_EQ(tree.getRoot()->left->value.serial, 1);
    tree.insert(Item{5, 2});
    ASSERT_NE(tree.getRoot()->right, nullptr);
    EXPECT_EQ(tree.getRoot()->right->value.serial, 2);
}

}  // namespace
