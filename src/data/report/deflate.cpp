#include "data/report/deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__ELF__)
#include <dlfcn.h>
#include <zlib.h>
#define KESTROVA_STAND_IN_FOR_ZLIB 1
#endif

namespace report::deflate {

std::optional<QByteArray> zlibStream(const char* data, qsizetype size)
{
    struct Compressor {
        libdeflate_compressor* c = libdeflate_alloc_compressor(6);
        ~Compressor() { libdeflate_free_compressor(c); }
    };
    thread_local Compressor compressor;
    if (!compressor.c)
        return std::nullopt;
    QByteArray out(qsizetype(libdeflate_zlib_compress_bound(compressor.c, size_t(size))), Qt::Uninitialized);
    const size_t written =
        libdeflate_zlib_compress(compressor.c, data, size_t(size), out.data(), size_t(out.size()));
    if (written == 0)
        return std::nullopt;
    out.truncate(qsizetype(written));
    return out;
}

namespace {

thread_local int scopes = 0;
thread_local bool streamFailed = false;
thread_local int streamsDeflated = 0;

#if KESTROVA_STAND_IN_FOR_ZLIB
// The streams begun on this thread while a scope lives: what was given so far, and once
// finished, the stream handed out in as many calls as the caller's buffer needs.
struct HeldStream {
    const void* owner = nullptr; // the caller's z_stream
    QByteArray in;
    QByteArray out;
    qsizetype handedOut = 0;
    bool finished = false;
};
thread_local std::vector<std::unique_ptr<HeldStream>> held;

HeldStream* heldFor(const void* stream)
{
    for (const std::unique_ptr<HeldStream>& h : held)
        if (h->owner == stream)
            return h.get();
    return nullptr;
}
#endif

} // namespace

QtWriterScope::QtWriterScope()
{
    if (scopes++ == 0) {
        streamFailed = false;
        streamsDeflated = 0;
    }
}

QtWriterScope::~QtWriterScope()
{
    --scopes;
}

bool QtWriterScope::failed() const
{
    return streamFailed;
}

int QtWriterScope::streams() const
{
    return streamsDeflated;
}

} // namespace report::deflate

#if KESTROVA_STAND_IN_FOR_ZLIB
// These take the place of zlib's own for the whole process (the program's are found first);
// every stream not begun inside a scope goes on to zlib's.
namespace {

template <typename F> F zlibs(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

using report::deflate::HeldStream;

extern "C" {

int deflateInit_(z_streamp strm, int level, const char* version, int streamSize)
{
    static const auto next = zlibs<int (*)(z_streamp, int, const char*, int)>("deflateInit_");
    // Only zlib's default level matches what zlibStream gives.
    if (report::deflate::scopes == 0 || level != Z_DEFAULT_COMPRESSION || !strm)
        return next(strm, level, version, streamSize);
    auto h = std::make_unique<HeldStream>();
    h->owner = strm;
    report::deflate::held.push_back(std::move(h));
    strm->total_in = strm->total_out = 0;
    strm->msg = nullptr;
    strm->state = nullptr; // zlib's other calls refuse the stream rather than read ours
    return Z_OK;
}

int deflate(z_streamp strm, int flush)
{
    static const auto next = zlibs<int (*)(z_streamp, int)>("deflate");
    HeldStream* h = report::deflate::held.empty() ? nullptr : report::deflate::heldFor(strm);
    if (!h)
        return next(strm, flush);
    if (flush != Z_NO_FLUSH && flush != Z_FINISH)
        return Z_STREAM_ERROR; // Qt's writer never asks for a flush on the way
    if (strm->avail_in) {
        if (h->finished)
            return Z_STREAM_ERROR;
        h->in.append(reinterpret_cast<const char*>(strm->next_in), qsizetype(strm->avail_in));
        strm->next_in += strm->avail_in;
        strm->total_in += strm->avail_in;
        strm->avail_in = 0;
    }
    if (flush != Z_FINISH)
        return Z_OK;
    if (!h->finished) {
        std::optional<QByteArray> out = report::deflate::zlibStream(h->in.constData(), h->in.size());
        if (!out) {
            report::deflate::streamFailed = true;
            return Z_MEM_ERROR;
        }
        h->out = std::move(*out);
        ++report::deflate::streamsDeflated;
        h->in = QByteArray();
        h->finished = true;
    }
    const qsizetype n = std::min<qsizetype>(qsizetype(strm->avail_out), h->out.size() - h->handedOut);
    if (n == 0 && h->handedOut < h->out.size())
        return Z_BUF_ERROR; // no room: zlib's answer, so that callers' loops end
    std::memcpy(strm->next_out, h->out.constData() + h->handedOut, size_t(n));
    h->handedOut += n;
    strm->next_out += n;
    strm->avail_out -= uInt(n);
    strm->total_out += uLong(n);
    return h->handedOut == h->out.size() ? Z_STREAM_END : Z_OK;
}

int deflateEnd(z_streamp strm)
{
    static const auto next = zlibs<int (*)(z_streamp)>("deflateEnd");
    HeldStream* h = report::deflate::held.empty() ? nullptr : report::deflate::heldFor(strm);
    if (!h)
        return next(strm);
    const bool whole = h->finished && h->handedOut == h->out.size();
    std::erase_if(report::deflate::held, [h](const std::unique_ptr<HeldStream>& p) { return p.get() == h; });
    return whole ? Z_OK : Z_DATA_ERROR;
}

} // extern "C"
#endif
