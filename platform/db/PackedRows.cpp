/*
 * Each row holds a serial and a pointer into blocks owned by blocks_, and room() hands out space
 * at the end of the last block. live_ counts bytes in use and left_ counts bytes abandoned by
 * replace or erase. Together they set the next block's size and decide when compactWhenMostlyLeft
 * copies the live records into fresh blocks. clear, compaction and the one-row replace call
 * reader_.forget() before dropping or reusing blocks, because the reader keeps a pointer into
 * them.
 */
#include "platform/db/PackedRows.h"

#include <algorithm>
#include <cstring>

#include "platform/db/PackedValues.h"

std::vector<FieldValue> PackedRows::unpack(std::size_t row) const { return packed::unpack(rows_[row].bytes); }

std::size_t PackedRows::nextBlockSize(std::size_t recordSize) const {
    // A record larger than a block gets a block of its own size.
    const std::size_t size = live_ + left_ < rowMemory::kLarge ? kSmallBlock : rowMemory::kHugePage;
    return std::max(size, recordSize);
}

unsigned char* PackedRows::room(std::size_t size) {
    // Only the last block is checked; free space at the end of earlier blocks is never used again.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < size) {
        const std::size_t blockSize = nextBlockSize(size);
        blocks_.push_back({rowMemory::block<unsigned char>(blockSize), blockSize, 0});
    }
    Block& block = blocks_.back();
    unsigned char* at = block.bytes.get() + block.used;
    block.used += size;
    live_ += size;
    return at;
}

const unsigned char* PackedRows::store(const packed::Writer& record) {
    unsigned char* at = room(record.size());
    std::memcpy(at, record.data(), record.size());
    return at;
}

const packed::Writer& PackedRows::packedValues(const std::vector<FieldValue>& values) {
    writer_.values(values);
    return writer_;
}

void PackedRows::leave(const Row& row) {
    const std::size_t size = packed::length(row.bytes);
    live_ -= size;
    left_ += size;
}

void PackedRows::append(std::uint64_t serial, const packed::Writer& record) {
    rows_.push_back({serial, store(record)});
}

void PackedRows::insert(std::size_t row, const std::vector<Record>& records) {
    std::vector<Row> added;
    added.reserve(records.size());
    for (const auto& [serial, values] : records) added.push_back({serial, store(packedValues(values))});
    rows_.insert(row, added.data(), added.size());
}

void PackedRows::replace(std::size_t row, std::uint64_t serial, const packed::Writer& record) {
    // The one record replaced (a unidirectional dataset's): the last block starts over, and the
    // others held only bytes left behind.
    if (rows_.size() == 1) {
        // Forgotten first, since the reader may still point at the record about to be overwritten.
        reader_.forget();
        blocks_.erase(blocks_.begin(), blocks_.end() - 1);
        blocks_.back().used = 0;
        live_ = left_ = 0;
        rows_[row] = {serial, store(record)};
        return;
    }
    leave(rows_[row]);
    rows_[row] = {serial, store(record)};
    compactWhenMostlyLeft();
}

void PackedRows::replace(std::size_t row, std::uint64_t serial, const std::vector<FieldValue>& values) {
    replace(row, serial, packedValues(values));
}

void PackedRows::erase(std::size_t row) {
    leave(rows_[row]);
    rows_.erase(row);
    compactWhenMostlyLeft();
}

void PackedRows::clear() {
    reader_.forget();
    rows_.clear();
    blocks_.clear();
    live_ = left_ = 0;
}

std::size_t PackedRows::blockBytes() const {
    std::size_t bytes = 0;
    for (const Block& block : blocks_) bytes += block.size;
    return bytes;
}

void PackedRows::compactWhenMostlyLeft() {
    // For example, 70 KiB left against 60 KiB live compacts, but 10 KiB left against 1 KiB live
    // does not.
    if (left_ <= live_ || left_ < kSmallBlock) return;
    reader_.forget();
    // The old blocks stay alive in old until the loop ends, because the rows are copied out of
    // them.
    std::vector<Block> old = std::exchange(blocks_, {});
    live_ = left_ = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const std::size_t size = packed::length(row.bytes);
        unsigned char* at = room(size);
        std::memcpy(at, row.bytes, size);
        row.bytes = at;
    }
}
