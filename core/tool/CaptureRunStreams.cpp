// The streams of a CaptureRun: reading the child's output, masking it in slices, handing it to
// its writer, pausing while a reader lags, and the notices of what was lost.
#include "core/tool/CaptureRun.h"

#include "core/tool/SignalCapture.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace orrindel {
namespace {

// A read takes up to 256 KiB: four times fewer reads, hand-overs to the writer and wake-ups of the
// child than at 64 KiB, while the read and the masked copy still stay in the processor's cache.
constexpr std::size_t readSize = 262144;
constexpr std::size_t sliceSize = 4096;
constexpr std::size_t pauseAt = 4194304;

} // namespace

void CaptureRun::readStream(Stream& stream) {
    if (stream.fd < 0 || stream.paused || stream.hasBacklog())
        return;
    if (!stream.buffer)
        stream.buffer = stream.writer->spareBlock();
    if (!stream.buffer)
        stream.buffer.reset(new char[readSize]);
    ssize_t n = read(stream.fd, stream.buffer.get(), readSize);
    if (n > 0) {
        stream.backlogEnd = static_cast<std::size_t>(n);
        stream.backlogOffset = 0;
        pump(stream);
        return;
    }
    stream.backlogEnd = 0;
    stream.backlogOffset = 0;
    if (n == 0) {
        closeStream(stream, false, true);
    } else if (errno != EAGAIN && errno != EINTR) {
        closeStream(stream, true, true);
        noteLoss("kelto: output could not be read, the rest was discarded");
    }
}

void CaptureRun::setReadEvents(Stream& stream, bool enabled) {
    // Removed rather than disabled: a pipe whose writer has gone would keep reporting a hang-up.
    if (!enabled) {
        epoll_ctl(signals_.queue(), EPOLL_CTL_DEL, stream.fd, nullptr);
        return;
    }
    epoll_event event{.events = EPOLLIN, .data = {.fd = stream.fd}};
    if (epoll_ctl(signals_.queue(), EPOLL_CTL_ADD, stream.fd, &event) != 0)
        polling_ = true;
}

void CaptureRun::pump(Stream& stream) {
    // Until the gate has decided, and where binary output may start, it takes 4 KiB at a time;
    // what one read brought is passed on in one piece.
    if (!stream.hasBacklog() || stream.paused)
        return;
    if (stream.writer->heldAtMost() >= pauseAt && stream.writer->status().pending >= pauseAt &&
        stream.writer->requestWakeBelowHalf()) {
        stream.paused = true;
        setReadEvents(stream, false);
        return;
    }
    // Masked output is about as long as what came in: a buffer the writer has emptied, with
    // room for all of it, instead of an allocation and a copy at every doubling.
    std::string out = stream.writer->spareBuffer();
    out.reserve(stream.backlogEnd - stream.backlogOffset + sliceSize);
    bool atOnce = true;
    while (stream.hasBacklog()) {
        std::string_view rest(stream.buffer.get() + stream.backlogOffset,
                              stream.backlogEnd - stream.backlogOffset);
        if (atOnce && stream.gate->isDecided()) {
            if (auto tail = stream.gate->processAtOnceLeavingTail(rest, out)) {
                std::size_t from = stream.backlogOffset + tail->begin;
                std::size_t end = stream.backlogOffset + tail->end;
                stream.backlogOffset = stream.backlogEnd;
                // A long stretch passed on unchanged goes to the writer in the block it was read
                // into, and the next read takes another; a short one is copied, so that a block
                // never stands for less than a quarter of its size of what the writer holds (a
                // child's writes of 128 KiB come in reads of that size).
                if (end - from < readSize / 4) {
                    out.append(stream.buffer.get() + from, end - from);
                    break;
                }
                deliver(stream, std::move(out));
                deliverBlock(stream, from, end);
                return;
            }
            // Binary output may start in this read: the gate looks at it slice by slice.
            atOnce = false;
        }
        std::size_t size = std::min(sliceSize, rest.size());
        stream.gate->process(rest.substr(0, size), out);
        stream.backlogOffset += size;
        if (stream.gate->notices().size() > stream.noticesSent) {
            deliver(stream, std::move(out));
            out.clear();
        }
    }
    deliver(stream, std::move(out));
}

void CaptureRun::deliver(Stream& stream, std::string bytes) {
    const auto& notices = stream.gate->notices();
    for (std::size_t k = stream.noticesSent; k < notices.size(); ++k)
        pendingNotices_.push_back(notices[k]);
    stream.noticesSent = notices.size();
    flushNotices();
    if (bytes.empty())
        return;
    if (stream.writer == noticeWriter_)
        lastNoticeDestinationByte_ = bytes.back();
    stream.writer->enqueue(std::move(bytes));
}

void CaptureRun::deliverBlock(Stream& stream, std::size_t from, std::size_t end) {
    if (stream.writer == noticeWriter_)
        lastNoticeDestinationByte_ = stream.buffer[end - 1];
    stream.writer->enqueue(std::move(stream.buffer), from, end);
}

void CaptureRun::flushNotices() {
    if (pendingNotices_.empty())
        return;
    bool undecided = false;
    for (const auto& stream : streams_) {
        if (stream.writer != noticeWriter_ || !stream.gate)
            continue;
        if (stream.gate->isPassing()) {
            // Nothing is written into output that passes unmasked.
            pendingNotices_.clear();
            return;
        }
        undecided = undecided || !stream.gate->isDecided();
    }
    if (undecided)
        return;
    std::string text = lastNoticeDestinationByte_ == '\n' ? "" : "\n";
    for (const auto& notice : pendingNotices_)
        text += notice + "\n";
    noticeWriter_->enqueue(std::move(text));
    lastNoticeDestinationByte_ = '\n';
    pendingNotices_.clear();
}

void CaptureRun::closeStream(Stream& stream, bool discard, bool deliverOutput) {
    epoll_ctl(signals_.queue(), EPOLL_CTL_DEL, stream.fd, nullptr);
    close(stream.fd);
    stream.fd = -1;
    stream.paused = false;
    stream.backlogEnd = 0;
    stream.backlogOffset = 0;
    std::string out = discard ? stream.gate->cutOff() : stream.gate->finish();
    if (discard)
        lost_ = true;
    if (deliverOutput)
        deliver(stream, std::move(out));
}

void CaptureRun::noteLoss(const std::string& text) {
    lost_ = true;
    if (lossNoticed_)
        return;
    lossNoticed_ = true;
    std::string line = lastNoticeDestinationByte_ == '\n' ? "" : "\n";
    noticeWriter_->enqueue(line + text + "\n");
    lastNoticeDestinationByte_ = '\n';
}

void CaptureRun::checkWriters() {
    for (auto& stream : streams_) {
        auto status = stream.writer->status();
        if (status.failure) {
            lost_ = true;
            if (*status.failure == OutputWriter::Failure::brokenPipe) {
                brokenPipe_ = true;
            } else if (stream.writer != noticeWriter_ && !lossNoticed_) {
                lossNoticed_ = true;
                noticeWriter_->enqueue(
                    "kelto: output could not be delivered, the rest was discarded\n");
            }
            if (stream.fd >= 0)
                closeStream(stream, true, false);
        } else if (stream.fd >= 0 && stream.paused && status.pending < OutputWriter::halfMark) {
            stream.paused = false;
            setReadEvents(stream, true);
            pump(stream);
        }
    }
}

void CaptureRun::closeNoticeWriter() {
    noticeWriter_->finishInput();
}

} // namespace orrindel
