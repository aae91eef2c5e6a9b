// Runs the program stream layer's header parsers on arbitrary bytes, each from an exact-size copy
// so that a read past the end is caught, and checks what they claim against the bytes given.
#include "fuzz_input.h"
#include "ps_layer.h"

#include <algorithm>
#include <cstdint>
#include <memory>

using fuzz::Check;

namespace {

constexpr std::uint64_t kTimeStampLimit = std::uint64_t{1} << 33;

void PackHeaderAt(const std::uint8_t* data, std::size_t size) {
    ps::PackHeader h;
    const ps::Parse r = ps::ParsePackHeader(data, size, h);
    if (r == ps::Parse::Ok) {
        Check(h.version == 1 || h.version == 2);
        Check(h.length > ps::kStartCodeLength && h.length <= size);
        Check(h.muxRate < (1u << 22));
    } else {
        // Nothing made up from bytes that are not there.
        Check(h.version == 0 && h.scr == 0 && h.muxRate == 0 && h.length == 0);
    }
}

void PesHeaderAt(const std::uint8_t* data, std::size_t size) {
    ps::PesHeader h;
    const ps::Parse r = ps::ParsePesHeader(data, size, h);
    Check(h.version == 1 || h.version == 2);
    if (h.hasPts) Check(h.pts < kTimeStampLimit);
    if (h.hasDts) Check(h.hasPts && h.dts < kTimeStampLimit);
    if (r == ps::Parse::Ok && h.version == 1) Check(h.payloadOffset <= size);
    if (ps::IsStrictPesHeader(r, h, size)) {
        Check(r != ps::Parse::Unknown);
        Check(h.payloadOffset <= size);
    }
}

void SequenceHeaderAt(const std::uint8_t* data, std::size_t size) {
    ps::SequenceHeader h;
    const bool whole = ps::ParseSequenceHeader(data, size, h);
    Check(whole == (size >= ps::kSequenceHeaderLength));
    if (!whole) Check(h.width == 0 && h.height == 0 && h.bitRate == 0);
    Check(h.width < 4096 && h.height < 4096 && h.aspectCode < 16 && h.frameRateCode < 16);
    const bool format = ps::ParsePictureFormat(data, size, h);
    Check(format == (size >= ps::kPictureFormatLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size ? size : 1]);
    std::copy(data, data + size, copy.get());
    // The pack header parser is handed the start code with the rest.
    PackHeaderAt(copy.get(), size);
    PesHeaderAt(copy.get(), size);
    SequenceHeaderAt(copy.get(), size);

    // Start codes found lie inside the bytes, and a pack found there parses within them too.
    std::size_t pos = 0;
    for (int n = 0; n < 64; ++n) {
        pos = ps::FindStartCode(copy.get(), pos, size);
        if (pos + ps::kStartCodeLength > size) {
            Check(pos == size);
            break;
        }
        Check(copy[pos] == 0 && copy[pos + 1] == 0 && copy[pos + 2] == 1);
        if (ps::IsStartCode(copy.get() + pos, size - pos, ps::kPackStart))
            PackHeaderAt(copy.get() + pos, size - pos);
        pos += 1;
    }
    return 0;
}
