// Standard output for the command line. A reader that goes away early
// (`orvane list | head`) ends the command quietly, not with an error.
#pragma once

#include <string_view>

namespace orvane::cli {

// Ignores SIGPIPE so a closed pipe shows up as a write error we can handle.
void prepare_output();

// Writes all of `bytes`; false once the reader is gone (later writes are
// dropped) or on another write error, which is reported once on stderr.
bool write_out(std::string_view bytes);

// Flushes; false when the reader went away or writing failed.
bool finish_output();

// The reader closed the pipe: the command stops without a message.
bool reader_gone();

}  // namespace orvane::cli
