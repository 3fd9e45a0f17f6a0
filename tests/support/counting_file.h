#pragma once
// A record file that passes every call on to another one and counts the reads, so that a test
// can tell how much of a file a list really reads.
#include "support/forwarding_file.h"

namespace zeb::test {

class CountingFile final : public ForwardingFile {
public:
    using ForwardingFile::ForwardingFile;
    long reads = 0;    // next() and previous()
    long counts = 0;   // records()

    Status next() override { ++reads; return ForwardingFile::next(); }
    Status previous() override { ++reads; return ForwardingFile::previous(); }
    long records() override { ++counts; return ForwardingFile::records(); }
};

}  // namespace zeb::test
