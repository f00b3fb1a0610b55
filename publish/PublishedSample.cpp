/*
 * Builds a sample's JSON message by appending to one byte array in a fixed key order. Each number
 * goes through appendNumber, which writes the shortest round-trip text, or null when the value is
 * not finite.
 */
#include "PublishedSample.h"

#include "IsoTime.h"

#include <charconv>
#include <cmath>

namespace {

template <typename T> void appendNumber(QByteArray &out, T value)
{
    if (!std::isfinite(value)) { // JSON has no NaN or infinity
        out += "null";
        return;
    }
    // std::to_chars in shortest form needs at most 24 characters for a double, so 32 never falls
    // short.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end - text);
}

} // namespace

QByteArray sampleJson(const PublishedSample &sample)
{
    QByteArray out;
    out.reserve(200);
    out += "{\"seq\": ";
    out += QByteArray::number(sample.seq);
    out += ", \"run\": \"";
    appendIsoUtc(out, sample.runStartMs);
    out += "\", \"time\": \"";
    appendIsoUtc(out, sample.utcMs);
    out += "\", \"elapsed\": ";
    appendNumber(out, sample.elapsed);
    out += ", \"values\": [";
    for (int k = 0; k < 3; ++k) {
        if (k)
            out += ", ";
        // Bit k of shown picks channel k's value or null: shown = 0b101 gives [a, null, c] and
        // [true, false, true].
        if (sample.shown & (1 << k))
            appendNumber(out, sample.value[size_t(k)]);
        else
            out += "null";
    }
    out += "], \"active\": [";
    for (int k = 0; k < 3; ++k) {
        if (k)
            out += ", ";
        out += (sample.shown & (1 << k)) ? "true" : "false";
    }
    out += "], \"pk1\": ";
    out += sample.pk1 ? '1' : '0';
    out += ", \"pk2\": ";
    out += sample.pk2 ? '1' : '0';
    out += '}';
    return out;
}
