/*
 * Writes a register file in one pass. The head starts a byte block, and each row's line is
 * appended to it. The block is written out whenever it reaches one megabyte, and once more at the
 * end. `progress` is asked at 0, every 65536 rows and at the total; a false answer stops the
 * write.
 */
#include "RegisterRowStream.h"

#include "RegisterStore.h"

#include <QIODevice>

namespace {

constexpr qsizetype kBlockBytes = 1 << 20;
constexpr qint64 kProgressRows = 1 << 16;

bool writeAll(QIODevice &out, const QByteArray &bytes)
{
    // A short write counts as a failure.
    return out.write(bytes) == bytes.size();
}

} // namespace

Outcome writeRegisterRows(QIODevice &out, const QByteArray &head, const RegisterStore &store,
                          const std::function<void(std::string &, qint64, const RegisterRow &)> &appendRow,
                          const Progress &progress)
{
    // An empty store still gives one line, built from a default RegisterRow numbered 0.
    const qint64 total = std::max<qint64>(1, store.size());
    if (progress && !progress(0, total))
        return Outcome::stopped();
    QByteArray block = head;
    block.reserve(std::max(block.size(), kBlockBytes) + 64 * 1024);
    const RegisterRow emptyRow;
    std::string line;
    for (qint64 r = 0; r < total; ++r) {
        line.clear();
        appendRow(line, r, r < store.size() ? store.at(r) : emptyRow);
        block.append(line.data(), qsizetype(line.size()));
        if (block.size() >= kBlockBytes) {
            if (!writeAll(out, block))
                return Outcome::failed(out.errorString());
            block.resize(0);
        }
        if (progress && (r + 1) % kProgressRows == 0 && !progress(r + 1, total))
            return Outcome::stopped();
    }
    if (!writeAll(out, block))
        return Outcome::failed(out.errorString());
    if (progress && !progress(total, total))
        return Outcome::stopped();
    return Outcome::done();
}
