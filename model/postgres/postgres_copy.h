#pragma once

#include <libpq-fe.h>

#include <QString>

#include <charconv>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace salary::model::postgres {

// Text in COPY's text form: its backslashes, tabs and line ends escaped.
void appendCopyText(std::string* out, std::string_view text);

// A number in its shortest text that reads back as the same value.
template <typename Number>
void appendCopyNumber(std::string* out, Number v) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    out->append(text, written.ptr);
}

// NULL in COPY's text form.
inline void appendCopyNull(std::string* out) { *out += "\\N"; }

// Writes row `row`'s fields to *out in COPY's text form, a tab between them, no line end.
using CopyRowWriter = std::function<void(std::string* out, std::size_t row)>;

// Rows 0 to rows - 1 into table (columns: quoted, comma-separated; empty for all the
// table's columns in their order) by COPY ... FROM STDIN
// through libpq, the server's own fastest way in, a block of rows at a time. The
// connection takes statements again afterwards, whether or not the copy succeeded.
bool copyRowsIn(PGconn* handle, const QString& table, const QString& columns, std::size_t rows,
                const CopyRowWriter& writeRow, QString* error);

}  // namespace salary::model::postgres
