#pragma once
// The records a dataset buffers, in their order: each record's values packed (PackedValues.h)
// one after the other into large shared blocks, so that reading a record costs no allocation of
// its own. Each record carries a serial that tells it apart while it is buffered.
//
// The first blocks are small, so that a dataset of a few records takes little room; once the
// records fill a huge page, each block is one (RowMemory.h).
//
// A record replaced or removed leaves its old bytes in their block; once such bytes make up
// more than the live ones, the live records move into new blocks and the old ones go. The one
// record of a unidirectional dataset, replaced as it moves on, starts its block over instead.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/ChunkedArray.h"
#include "platform/db/FieldValue.h"
#include "platform/db/PackedValues.h"
#include "platform/db/RowMemory.h"

class PackedRows {
public:
    // A record's values with its serial, as they go in.
    using Record = std::pair<std::uint64_t, std::vector<FieldValue>>;

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    std::uint64_t serial(std::size_t row) const { return rows_[row].serial; }
    // The value of one column of a record; null past its last column.
    FieldValue at(std::size_t row, std::size_t column) const { return stored(row, column).value(); }
    // The same value where it lies.
    packed::Stored stored(std::size_t row, std::size_t column) const { return reader_.find(rows_[row].bytes, column); }
    std::vector<FieldValue> unpack(std::size_t row) const;
    // The record's packed bytes.
    const unsigned char* record(std::size_t row) const { return rows_[row].bytes; }

    void append(std::uint64_t serial, const packed::Writer& record);
    // Puts the records before the one at row, in their order.
    void insert(std::size_t row, const std::vector<Record>& records);
    void replace(std::size_t row, std::uint64_t serial, const packed::Writer& record);
    void replace(std::size_t row, std::uint64_t serial, const std::vector<FieldValue>& values);
    void erase(std::size_t row);
    void clear();

    // The bytes the blocks hold, the left-behind ones included.
    std::size_t blockBytes() const;

private:
    struct Row {
        std::uint64_t serial;
        const unsigned char* bytes;
    };
    struct Block {
        rowMemory::Block<unsigned char> bytes;
        std::size_t size = 0, used = 0;
    };
    static constexpr std::size_t kSmallBlock = 64 * 1024;
    // The size of the next block when one is needed for a record of this size.
    std::size_t nextBlockSize(std::size_t recordSize) const;
    // Room for a record of this size at the end of the last block, or in a new one.
    unsigned char* room(std::size_t size);
    // Copies the packed record into the blocks and tells where it went.
    const unsigned char* store(const packed::Writer& record);
    const packed::Writer& packedValues(const std::vector<FieldValue>& values);
    void leave(const Row& row);
    void compactWhenMostlyLeft();

    std::vector<Block> blocks_;
    ChunkedArray<Row> rows_;
    std::size_t live_ = 0, left_ = 0;  // bytes of records in rows_, and bytes left behind
    packed::Writer writer_;
    mutable packed::Reader reader_;
};
