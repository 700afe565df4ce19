// Streams over a STRING: input reads the STRING from a position of its own, output is
// always appended to its end. The two directions keep separate buffers and positions, so
// reads and writes may be interleaved freely.
#pragma once

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>

#include "vok/STRING.h"

namespace vok {

// Stream buffer over a string it does not own (the string must outlive it).
// Reading fetches up to bufferSize characters at a time; up to putBackSize characters
// beyond the current get area can be put back. Written characters collect in a small put
// buffer and reach the string, one STRING::appendChar each (so a byte of 0x80 or above
// written into a UTF-8 string is converted), when the buffer is full, on sync and before
// every read and seek.
template <class StringT, class CharT>
class BasicMemoryStreamBuf : public std::basic_streambuf<CharT> {
public:
    using Base = std::basic_streambuf<CharT>;
    using typename Base::int_type;
    using typename Base::off_type;
    using typename Base::pos_type;
    using traits_type = typename Base::traits_type;

    static constexpr int putBackSize = 8;
    static constexpr int bufferSize = 8;

    explicit BasicMemoryStreamBuf(StringT* target) : target(target) {
        this->setp(putBuffer, putBuffer + bufferSize);
        emptyGetArea();
    }

    BasicMemoryStreamBuf(const BasicMemoryStreamBuf&) = delete;
    BasicMemoryStreamBuf& operator=(const BasicMemoryStreamBuf&) = delete;

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override {
        sync();
        const off_type length = target->length();
        if (!(which & std::ios_base::in)) {
            // Output always goes to the end: that is the only place it can be put.
            const off_type position = direction == std::ios_base::beg ? offset : length + offset;
            return position == length ? pos_type(length) : failedPosition();
        }
        off_type position = offset;
        if (direction == std::ios_base::cur)
            position += nextIndex();
        else if (direction == std::ios_base::end)
            position += length;
        if (position < 0 || position > length) return failedPosition();
        readPos = static_cast<int>(position);
        emptyGetArea();
        return pos_type(readPos);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

    std::streamsize showmanyc() override {
        const std::streamsize left = target->length() + pendingOutput() - nextIndex();
        return left > 0 ? left : -1;
    }

    int_type underflow() override {
        sync();
        if (this->gptr() < this->egptr()) return traits_type::to_int_type(*this->gptr());
        const int length = target->length();
        if (readPos >= length) return traits_type::eof();
        const int n = std::min(bufferSize, length - readPos);
        std::memcpy(getArea(), target->c_str() + readPos, static_cast<std::size_t>(n));
        readPos += n;
        this->setg(getArea(), getArea(), getArea() + n);
        return traits_type::to_int_type(*this->gptr());
    }

    int_type overflow(int_type c) override {
        sync();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *this->pptr() = traits_type::to_char_type(c);
        this->pbump(1);
        return c;
    }

    int_type pbackfail(int_type c) override {
        // Only a known character can be stored; the put-back area ends the room.
        if (this->gptr() <= getBuffer || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
        CharT* at = this->gptr() - 1;
        *at = traits_type::to_char_type(c);
        this->setg(std::min(this->eback(), at), at, this->egptr());
        return c;
    }

    int sync() override {
        for (const CharT* p = this->pbase(); p < this->pptr(); ++p) target->appendChar(*p);
        this->setp(putBuffer, putBuffer + bufferSize);
        return 0;
    }

private:
    CharT* getArea() noexcept { return getBuffer + putBackSize; }
    void emptyGetArea() noexcept { this->setg(getArea(), getArea() + bufferSize, getArea() + bufferSize); }
    // Index in the string of the next character a read returns.
    off_type nextIndex() const noexcept { return off_type(readPos) - (this->egptr() - this->gptr()); }
    std::streamsize pendingOutput() const noexcept { return this->pptr() - this->pbase(); }
    static pos_type failedPosition() noexcept { return pos_type(off_type(-1)); }

    CharT getBuffer[putBackSize + bufferSize] = {};
    CharT putBuffer[bufferSize] = {};
    StringT* target;
    int readPos = 0;  // index of the next character to fetch into the get area
};

// Owns a heap-allocated buffer over the given string and hands it to the stream base.
// The destructor flushes pending output into the string.
template <class StringT, class CharT, class StreamT>
class BasicMemoryStream : public StreamT {
public:
    using Buffer = BasicMemoryStreamBuf<StringT, CharT>;

    explicit BasicMemoryStream(StringT* target) : StreamT(nullptr), buffer(std::make_unique<Buffer>(target)) {
        this->rdbuf(buffer.get());
    }
    ~BasicMemoryStream() override {
        buffer->pubsync();
        this->rdbuf(nullptr);
    }

    BasicMemoryStream(const BasicMemoryStream&) = delete;
    BasicMemoryStream& operator=(const BasicMemoryStream&) = delete;

private:
    std::unique_ptr<Buffer> buffer;
};

template <class StringT, class CharT>
using BasicIMemoryStream = BasicMemoryStream<StringT, CharT, std::basic_istream<CharT>>;
template <class StringT, class CharT>
using BasicOMemoryStream = BasicMemoryStream<StringT, CharT, std::basic_ostream<CharT>>;
template <class StringT, class CharT>
using BasicIOMemoryStream = BasicMemoryStream<StringT, CharT, std::basic_iostream<CharT>>;

using STRINGstreamBuf = BasicMemoryStreamBuf<STRING, char>;
using iSTRINGstream = BasicIMemoryStream<STRING, char>;
using oSTRINGstream = BasicOMemoryStream<STRING, char>;
using ioSTRINGstream = BasicIOMemoryStream<STRING, char>;

}  // namespace vok
