// What deskhost prints on standard output for each request: lines of text,
// or one JSON object for the whole request.
#ifndef DESK_HOST_OUTPUT_H
#define DESK_HOST_OUTPUT_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elf_check.h"
#include "format.h"
#include "module.h"

namespace desk {

// Flushes standard output. False, with a report, when some of what deskhost
// wrote there could not be written.
bool flush_output();
// Keeps `error`, an errno, unless a write to standard output failed before.
void output_failed(int error);

// A read of one value, and the meaning of its text where deskhost knows it.
struct ValueReading {
    uint32_t id;
    Module::Text name;
    Module::Text value;
    std::string_view meaning;
};

// The output of one request. Text goes out line by line as it comes, so that
// it interleaves with the log lines; JSON goes out as one object at finish().
class RequestOutput {
public:
    // An empty `request` for a failure that belongs to no request, such as
    // bad usage: its JSON object has no "request".
    RequestOutput(Format format, std::string_view request);
    ~RequestOutput();
    RequestOutput(const RequestOutput &) = delete;
    RequestOutput &operator=(const RequestOutput &) = delete;

    // "ID NAME TEXT (MEANING)". In JSON, walk lists them under "values";
    // other requests carry their one reading in the object itself.
    void reading(const ValueReading &reading);
    // "setValue: RESULT", and in JSON also the text asked for.
    void set_result(std::string_view asked, int result);
    void field(const Module::Field &field);
    // The file's ELF facts and the verdict.
    void inspection(const Inspection &inspection);
    // JSON only: a text for scripts, such as "error" or "why". The text
    // output has it on standard error already.
    void note(const char *key, std::string_view text);
    void note(const char *key, int number);
    // Ends the request; `ok` is whether it succeeded.
    void finish(bool ok);

    // A failure in both forms: the line on standard error, and in JSON the
    // object with it as "error".
    static void failure(Format format, std::string_view request, const std::string &error);

private:
    struct Json;
    Format format_;
    std::string request_;
    std::unique_ptr<Json> json_;
};

}  // namespace desk

#endif
