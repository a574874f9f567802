// How deskhost prints what its requests yield (-o): lines of text, or one
// JSON object a request. The command line chooses it; the output and the
// requests follow it.
#ifndef DESK_HOST_FORMAT_H
#define DESK_HOST_FORMAT_H

namespace desk {

enum class Format { text, json };

}  // namespace desk

#endif
