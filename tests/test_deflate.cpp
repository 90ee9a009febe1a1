// Qt's PDF streams deflated by the program's stand-in for zlib: the same content, zlib's stream
// format in whatever pieces the caller asks for, and every stream outside a scope left to zlib.
#include "data/report/deflate.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QtTest>
#include <zlib.h>

namespace {

QByteArray inflated(const QByteArray& stream)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    char chunk[4096];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    int ret = Z_OK;
    while (ret == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        ret = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    return ret == Z_STREAM_END && z.avail_in == 0 ? out : QByteArray("not a whole zlib stream");
}

// Deflates data as Qt's writer does: input in pieces of inChunk, output in pieces of outChunk.
QByteArray deflatedInPieces(const QByteArray& data, int level, qsizetype inChunk, uInt outChunk)
{
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        return {};
    QByteArray out;
    QByteArray buffer(outChunk, Qt::Uninitialized);
    qsizetype given = 0;
    const auto drain = [&](int flush) {
        int ret;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = outChunk;
            ret = deflate(&z, flush);
            out.append(buffer.constData(), qsizetype(outChunk - z.avail_out));
        } while (ret == Z_OK && (flush == Z_FINISH || z.avail_in > 0));
        return ret;
    };
    while (given < data.size()) {
        const qsizetype n = qMin(inChunk, data.size() - given);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + given));
        z.avail_in = uInt(n);
        given += n;
        if (drain(Z_NO_FLUSH) != Z_OK)
            return {};
    }
    const int end = drain(Z_FINISH);
    const bool whole =
        end == Z_STREAM_END && z.total_in == uLong(data.size()) && z.total_out == uLong(out.size());
    return deflateEnd(&z) == Z_OK && whole ? out : QByteArray();
}

QByteArray pageText(int pages)
{
    QByteArray s;
    for (int i = 0; i < pages * 400; ++i)
        s += "BT /F1 12 Tf " + QByteArray::number(i % 97) + " 700 Td (glyph " + QByteArray::number(i) +
             ") Tj ET\n";
    return s;
}

// Every stream's data in a PDF, inflated, in file order.
QList<QByteArray> streamsOf(const QByteArray& pdf)
{
    QList<QByteArray> out;
    static const QRegularExpression length(QStringLiteral("/Length (\\d+)"));
    qsizetype at = 0;
    while ((at = pdf.indexOf("\nstream\n", at)) >= 0) {
        const qsizetype dict = pdf.lastIndexOf("<<", at);
        const QRegularExpressionMatch m = length.match(QString::fromLatin1(pdf.mid(dict, at - dict)));
        at += 8;
        if (!m.hasMatch()) {
            out << "a stream without a direct length";
            continue;
        }
        const QByteArray data = pdf.mid(at, m.captured(1).toLongLong());
        out << (pdf.mid(dict, at - dict).contains("/FlateDecode") ? inflated(data) : data);
    }
    return out;
}

QByteArray qtPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("test"));
    QPainter painter(&writer);
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < 40; ++line)
            painter.drawText(100, 100 + line * 60, QStringLiteral("صفحه %1 سطر %2 line").arg(page).arg(line));
    }
    painter.end();
    return buffer.data();
}

} // namespace

class TestDeflate : public QObject {
    Q_OBJECT
private slots:
    void piecesMakeOneZlibStream_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qsizetype>("inChunk");
        QTest::addColumn<uint>("outChunk");
        QTest::newRow("nothing") << QByteArray() << qsizetype(16) << 16u;
        QTest::newRow("one byte") << QByteArray("x") << qsizetype(16) << 1u;
        QTest::newRow("pages, in Qt's chunks") << pageText(3) << qsizetype(1 << 16) << uint(1 << 16);
        QTest::newRow("pages, a byte out at a time") << pageText(1) << qsizetype(1000) << 1u;
        QTest::newRow("pages, odd pieces") << pageText(2) << qsizetype(7) << 333u;
    }
    // In a scope and out of it, what is written inflates to what was given.
    void piecesMakeOneZlibStream()
    {
        QFETCH(QByteArray, data);
        QFETCH(qsizetype, inChunk);
        QFETCH(uint, outChunk);
        {
            const report::deflate::QtWriterScope scope;
            QCOMPARE(inflated(deflatedInPieces(data, Z_DEFAULT_COMPRESSION, inChunk, outChunk)), data);
#if defined(__ELF__)
            QCOMPARE(scope.streams(), 1);
#endif
            // Another level than the default is zlib's.
            QCOMPARE(inflated(deflatedInPieces(data, 9, inChunk, outChunk)), data);
            QVERIFY(!scope.failed());
        }
        QCOMPARE(inflated(deflatedInPieces(data, Z_DEFAULT_COMPRESSION, inChunk, outChunk)), data);
    }

    // A flush on the way, which Qt's writer never asks for, is refused rather than lost.
    void aFlushOnTheWayIsRefused()
    {
        const report::deflate::QtWriterScope scope;
        z_stream z{};
        QCOMPARE(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
        char in[] = "some text";
        char out[64];
        z.next_in = reinterpret_cast<Bytef*>(in);
        z.avail_in = sizeof in;
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
#if defined(__ELF__)
        QCOMPARE(deflate(&z, Z_SYNC_FLUSH), Z_STREAM_ERROR);
        // Ended before it was finished: zlib's answer for a stream left half written.
        QCOMPARE(deflateEnd(&z), Z_DATA_ERROR);
#else
        QCOMPARE(deflate(&z, Z_SYNC_FLUSH), Z_OK);
        deflateEnd(&z);
#endif
    }

    // Qt's writer takes the stand-in for its pages, and the pages say the same as zlib's.
    void qtPagesSayTheSame()
    {
        const QList<QByteArray> byZlib = streamsOf(qtPdf());
        QList<QByteArray> byStandIn;
        {
            const report::deflate::QtWriterScope scope;
            byStandIn = streamsOf(qtPdf());
#if defined(__ELF__)
            QVERIFY2(scope.streams() >= 3, "Qt's page streams were not deflated by the stand-in");
#endif
            QVERIFY(!scope.failed());
        }
        QVERIFY(byZlib.size() >= 4);
        QCOMPARE(byStandIn, byZlib);
    }
};

QTEST_MAIN(TestDeflate)

#include "test_deflate.moc"
