#pragma once

#include "base/lua/report/Pipeline.h"
#include "common/TextEncoders.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace cxxext {

// Replaces every maximal run of characters from the set by one copy of the
// replacement. A run that reaches the end of the data received so far may go
// on in the next write, so it is replaced only once its end is seen.
template <typename CharT> class sequence_of_any_replacer : public basic_sequence_filter<CharT> {
public:
    sequence_of_any_replacer(std::vector<CharT> set, std::vector<CharT> replacement)
        : set_(std::move(set)), replacement_(std::move(replacement)) {}

    void process() override { replace(); }

    void finish() override {
        replace();
        if (run_pending_) {
            this->append(replacement_);
            run_pending_ = false;
        }
    }

    virtual void replace() {
        const CharT* position = this->unconsumed();
        const CharT* const end = position + this->pending();
        if (run_pending_) {
            position = skip_run(position, end);
            if (position == end) {
                finish_pass(end);
                return;
            }
            this->append(replacement_);
            run_pending_ = false;
        }
        while (position != end) {
            const CharT* run = std::find_first_of(position, end, set_.begin(), set_.end());
            this->append(position, static_cast<std::size_t>(run - position));
            if (run == end)
                break;
            position = skip_run(run, end);
            if (position == end) {
                run_pending_ = true;
                break;
            }
            this->append(replacement_);
        }
        finish_pass(end);
    }

private:
    const CharT* skip_run(const CharT* position, const CharT* end) const {
        while (position != end && std::find(set_.begin(), set_.end(), *position) != set_.end())
            ++position;
        return position;
    }

    void finish_pass(const CharT* end) {
        this->consume(static_cast<std::size_t>(end - this->unconsumed()));
        this->release_consumed();
    }

    std::vector<CharT> set_;
    std::vector<CharT> replacement_;
    bool run_pending_ = false;
};

// Transforms its input in blocks of a fixed size, a pass of several blocks at
// a time while pumping; only finish sees a short last block.
template <typename CharT> class block_processor : public buffered_stage<CharT> {
public:
    block_processor(std::size_t blockSize, std::size_t blocksPerPass)
        : block_size_(blockSize), blocks_per_pass_(blocksPerPass) {}

    std::size_t demand() const override { return block_size_ * blocks_per_pass_; }

    void process() override {
        const std::size_t passBytes = block_size_ * blocks_per_pass_;
        if (this->pending() < passBytes)
            return;
        const CharT* from = this->unconsumed();
        process_blocks(from, from + passBytes);
        this->consume(passBytes);
    }

    void finish() override {
        const std::size_t whole = this->pending() / block_size_ * block_size_;
        const CharT* from = this->unconsumed();
        process_blocks(from, from + whole);
        this->consume(whole);
        if (const std::size_t rest = this->pending(); rest > 0) {
            process_tail(rest, this->unconsumed());
            this->consume(rest);
        }
        this->release_consumed();
    }

    virtual void process_blocks(const CharT* from, const CharT* to) {
        for (; from != to; from += block_size_)
            process_block(from);
    }
    virtual void process_block(const CharT* block) = 0;
    // length is 1 .. block size - 1.
    virtual void process_tail(std::size_t length, const CharT* bytes) = 0;

protected:
    std::size_t block_size() const { return block_size_; }

private:
    std::size_t block_size_;
    std::size_t blocks_per_pass_;
};

// Standard base64 (RFC 4648 alphabet, "=" padding), without line breaks.
template <typename CharT> class base64_encoder : public block_processor<CharT> {
public:
    static constexpr std::size_t BlocksPerPass = 8192;

    base64_encoder() : block_processor<CharT>(3, BlocksPerPass) {}

    void process_block(const CharT* block) override {
        const unsigned char bytes[3] = {static_cast<unsigned char>(block[0]),
                                        static_cast<unsigned char>(block[1]),
                                        static_cast<unsigned char>(block[2])};
        encode(bytes, 4);
    }

    void process_tail(std::size_t length, const CharT* tail) override {
        unsigned char bytes[3] = {0, 0, 0};
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<unsigned char>(tail[i]);
        // One byte gives two characters, two bytes give three.
        encode(bytes, length + 1);
        for (std::size_t i = length + 1; i < 4; ++i) {
            const CharT pad = CharT('=');
            this->append(&pad, 1);
        }
    }

private:
    void encode(const unsigned char bytes[3], std::size_t keep) {
        char text[4];
        EncodeBase64Block(text, bytes);
        const CharT out[4] = {CharT(text[0]), CharT(text[1]), CharT(text[2]), CharT(text[3])};
        this->append(out, keep);
    }
};

// Ends every line of the given length, and the last shorter one, with the
// delimiter.
template <typename CharT> class split_filter : public block_processor<CharT> {
public:
    static constexpr std::size_t LinesPerPass = 16;

    split_filter(std::size_t lineLength, std::vector<CharT> delimiter)
        : block_processor<CharT>(lineLength, LinesPerPass), delimiter_(std::move(delimiter)) {}

    void process_block(const CharT* line) override { process_tail(this->block_size(), line); }

    void process_tail(std::size_t length, const CharT* line) override {
        this->append(line, length);
        this->append(delimiter_);
    }

private:
    std::vector<CharT> delimiter_;
};

} // namespace cxxext
