// Any text is a valid report expression: parsing and evaluating never fail, a text without a
// field reference prints as it stands, and a missing field or row prints nothing.
#include "data/report/expression.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const report::DataSet rows = [] {
        report::DataSet d;
        d.name = QStringLiteral("Dataset");
        d.fields = {QStringLiteral("FirstName_1"), QStringLiteral("RegionCode")};
        d.rows = {{QStringLiteral("زهرا"), 11}};
        return d;
    }();
    static const report::DataSet staff = [] {
        report::DataSet d;
        d.name = QStringLiteral("Dataset1");
        d.fields = {QStringLiteral("modirname")};
        d.rows = {{QStringLiteral("نام مدیر")}};
        return d;
    }();
    static const report::DataSet empty;

    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const report::Expression e(source);
    const QString out = e.evaluate(rows, 0, staff);
    (void)e.evaluate(empty, 5, empty); // no row, no fields
    if (!source.contains(QLatin1Char('[')) && (out != source || !e.isLiteral()))
        std::abort();
    if (e.isLiteral() && out != source)
        std::abort();
    return 0;
}
