#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A chain of byte-transforming stages between a source and an output stream.
// Parts of a MIME document are pushed through one chain each, so that large
// data is encoded in passes instead of all at once.
namespace cxxext {

// A byte vector whose payload starts at the read offset; stages hand whole
// buffers over instead of copying them.
template <typename CharT> struct chunk {
    std::vector<CharT> bytes;
    std::size_t offset = 0;

    const CharT* data() const { return bytes.data() + offset; }
    std::size_t size() const { return bytes.size() - offset; }
};

template <typename CharT> class pipeline_stage {
public:
    using chunk_type = chunk<CharT>;

    // Input bytes the stage wants before it is worth feeding.
    virtual std::size_t demand() const = 0;
    virtual void write(chunk_type data) = 0;
    // Hands over all output that is ready.
    virtual chunk_type read() = 0;
    // Output bytes ready to be read.
    virtual std::size_t size() const = 0;
    virtual ~pipeline_stage() = default;
    // Transforms what is worth transforming now; may keep input back.
    virtual void process() = 0;
    // Transforms everything that is left: no more input follows.
    virtual void finish() = 0;
};

template <typename CharT> class buffered_stage : public pipeline_stage<CharT> {
public:
    using typename pipeline_stage<CharT>::chunk_type;

    std::size_t demand() const override { return pending() == 0 ? 1 : 0; }

    void write(chunk_type data) override {
        if (consumed_ == input_.size()) {
            input_.clear();
            consumed_ = 0;
            if (data.offset == 0) {
                // Large parts arrive in one chunk: take it over, no copy.
                input_.swap(data.bytes);
                return;
            }
        }
        input_.insert(input_.end(), data.bytes.begin() + static_cast<std::ptrdiff_t>(data.offset),
                      data.bytes.end());
    }

    chunk_type read() override {
        chunk_type out{std::move(output_), read_offset_};
        output_ = {};
        read_offset_ = 0;
        return out;
    }

    std::size_t size() const override { return output_.size() - read_offset_; }

protected:
    const CharT* unconsumed() const { return input_.data() + consumed_; }
    std::size_t pending() const { return input_.size() - consumed_; }
    void consume(std::size_t count) { consumed_ += count; }

    void append(const CharT* data, std::size_t count) { output_.insert(output_.end(), data, data + count); }
    void append(const std::vector<CharT>& data) { append(data.data(), data.size()); }

    // Consumed bytes stay (their memory reused by the next write) until the
    // buffer reaches this size; small parts are then never moved around.
    static constexpr std::size_t ReleaseThreshold = 4096;
    void release_consumed() {
        if (input_.size() < ReleaseThreshold)
            return;
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }

private:
    std::vector<CharT> input_;
    std::size_t consumed_ = 0;
    std::vector<CharT> output_;
    std::size_t read_offset_ = 0;
};

// The stages that rewrite sequences of characters derive from this.
template <typename CharT> class basic_sequence_filter : public buffered_stage<CharT> {};

// Runs each stage in turn; a pipeline is itself a stage, so chains nest.
template <typename CharT> class pipeline : public pipeline_stage<CharT> {
public:
    using typename pipeline_stage<CharT>::chunk_type;
    using stage_ptr = std::shared_ptr<pipeline_stage<CharT>>;

    // Stages are appended in the order data flows.
    void append(stage_ptr stage) { stages_.push_back(std::move(stage)); }
    bool empty() const { return stages_.empty(); }

    std::size_t demand() const override { return stages_.front()->demand(); }
    void write(chunk_type data) override { stages_.front()->write(std::move(data)); }
    chunk_type read() override {
        finish();
        return stages_.back()->read();
    }
    std::size_t size() const override { return stages_.back()->size(); }

    // One pump pass.
    void process() override { pump(false); }

    // Moves everything through every stage into the sink.
    void finish() override {
        if (stages_.empty())
            return;
        pump(true);
        while (finish_stages()) {
        }
    }

    // Runs passes until one moves nothing (one pass without repeat); true
    // when anything moved.
    virtual bool pump(bool repeat) {
        bool moved = false;
        while (!stages_.empty() && pump_pass()) {
            moved = true;
            if (!repeat)
                break;
        }
        return moved;
    }

    // Finishes the stages from the source to the sink, handing each one's
    // output on; true when anything moved.
    virtual bool finish_stages() {
        bool moved = pull_input(*stages_.front());
        for (std::size_t i = 0; i < stages_.size(); ++i) {
            stages_[i]->finish();
            if (i + 1 == stages_.size())
                moved = push_output(*stages_[i]) || moved;
            else if (stages_[i]->size() > 0) {
                stages_[i + 1]->write(stages_[i]->read());
                moved = true;
            }
        }
        return moved;
    }

    // Moves what the source holds into the stage; true when there was any.
    virtual bool pull_input(pipeline_stage<CharT>& stage) = 0;
    // Moves the stage's output into the sink; true when there was any.
    virtual bool push_output(pipeline_stage<CharT>& stage) = 0;

private:
    // Works from the sink backwards, so that data already inside the chain
    // leaves before new input is taken in.
    bool pump_pass() {
        pipeline_stage<CharT>& last = *stages_.back();
        last.process();
        if (push_output(last))
            return true;
        for (std::size_t i = stages_.size() - 1; i > 0; --i) {
            pipeline_stage<CharT>& upstream = *stages_[i - 1];
            pipeline_stage<CharT>& downstream = *stages_[i];
            upstream.process();
            for (std::size_t before = upstream.size(); before < downstream.demand();
                 before = upstream.size()) {
                upstream.process();
                if (upstream.size() == before)
                    break;
            }
            if (upstream.size() > 0 && upstream.size() >= downstream.demand()) {
                downstream.write(upstream.read());
                return true;
            }
        }
        pipeline_stage<CharT>& first = *stages_.front();
        const bool pulled = pull_input(first);
        first.process();
        return pulled;
    }

    std::deque<stage_ptr> stages_;
};

// A pipeline that is also an output stream: what is written to it is the
// source, the target stream's buffer is the sink. While it lives, the target
// stream writes into the pipeline too; its own buffer comes back on
// destruction. A sink that takes fewer bytes than offered leaves the target
// stream failed, so that the owner of the file sees the loss.
// Finishing may allocate: call finish before destruction to see that
// failure as an exception rather than a termination.
template <typename CharT, typename Traits = std::char_traits<CharT>>
class basic_stream_pipeline : public pipeline<CharT>, public std::basic_ostream<CharT, Traits> {
public:
    using typename pipeline<CharT>::chunk_type;
    using ostream_type = std::basic_ostream<CharT, Traits>;
    using pipeline<CharT>::write;
    using ostream_type::write;

    explicit basic_stream_pipeline(ostream_type& target)
        : ostream_type(&source_), target_(target), sink_(target.rdbuf()), target_state_(target.rdstate()) {
        target_.rdbuf(&source_);
    }

    basic_stream_pipeline(const basic_stream_pipeline&) = delete;
    basic_stream_pipeline& operator=(const basic_stream_pipeline&) = delete;

    ~basic_stream_pipeline() override {
        this->finish();
        // Swapping buffers clears the stream's state; an earlier failure
        // must survive.
        target_.rdbuf(sink_);
        target_.setstate(target_state_ | (sink_failed_ ? std::ios_base::badbit : std::ios_base::goodbit));
    }

    bool pull_input(pipeline_stage<CharT>& stage) override {
        std::basic_string<CharT, Traits> text = source_.str();
        if (text.empty())
            return false;
        source_.str({});
        stage.write(chunk_type{std::vector<CharT>(text.begin(), text.end()), 0});
        return true;
    }

    bool push_output(pipeline_stage<CharT>& stage) override {
        const chunk_type out = stage.read();
        if (out.size() == 0)
            return false;
        const auto count = static_cast<std::streamsize>(out.size());
        if (!sink_ || sink_->sputn(out.data(), count) != count)
            sink_failed_ = true;
        return true;
    }

private:
    std::basic_stringbuf<CharT, Traits> source_;
    ostream_type& target_;
    std::basic_streambuf<CharT, Traits>* sink_;
    std::ios_base::iostate target_state_;
    bool sink_failed_ = false;
};

} // namespace cxxext
