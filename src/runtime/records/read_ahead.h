#pragma once
// How a key-ordered sequence reads ahead: the read that starts a run asks the database for
// `first` rows, each further batch of a run that goes on uninterrupted in one direction for
// `growth` times as many as the last, up to `most`. A long scan thus costs few round trips and
// a single look at one record reads no more than it shows.
#include <cstddef>

namespace zeb {

struct ReadAhead {
    std::size_t first = 1;
    std::size_t growth = 16;
    std::size_t most = 1024;
};

}  // namespace zeb
