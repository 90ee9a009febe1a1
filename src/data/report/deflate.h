#pragma once

#include <QByteArray>

#include <optional>

// Deflating a PDF's streams: most of a class PDF is page content that compresses twentyfold.
namespace report::deflate {

// A zlib stream (what FlateDecode reads) of the bytes: libdeflate at zlib's default level, which
// gives the same size in two thirds of zlib's time or less. One compressor a thread, kept. None
// when memory runs out.
std::optional<QByteArray> zlibStream(const char* data, qsizetype size);

// While one lives on a thread, the streams Qt's PDF writer deflates there (each page's content,
// some 140 KB of text operators a page) are deflated by zlibStream once they are finished rather
// than by zlib as they are written. Where Qt's zlib cannot be stood in for (Windows, where Qt
// carries its own), zlib does it as before.
class QtWriterScope {
public:
    QtWriterScope();
    ~QtWriterScope();
    QtWriterScope(const QtWriterScope&) = delete;
    QtWriterScope& operator=(const QtWriterScope&) = delete;
    // Whether a stream could not be deflated (memory ran out): Qt writes it short without a word.
    bool failed() const;
    // How many streams were deflated here so far (none where zlib does it).
    int streams() const;
};

} // namespace report::deflate
