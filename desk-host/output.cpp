#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "printable.h"
#include "report.h"

namespace desk {

// Defined here so that the header needs no JSON library. ordered_json prints the keys in the order
// they were added, so the order of the calls is the order of the output.
struct RequestOutput::Json {
    nlohmann::ordered_json object;
};

namespace {

// An errno, or 0 while no write has failed.
int first_write_error = 0;

// Every line deskhost writes on standard output goes through here, so that
// the first write error is kept with its errno.
__attribute__((format(printf, 1, 2))) void print(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int written = std::vprintf(format, arguments);
    va_end(arguments);
    if (written < 0)
        output_failed(errno);
}

// A failed read shows the call and its result code in place of the text: with id 7 and getValue
// returning -1, the line ends in "(getValue -1)".
std::string text_line(const ValueReading &reading)
{
    std::string name = reading.name.result == 0 ? reading.name.text
                                                : "(getName " + std::to_string(reading.name.result) + ")";
    std::string value = reading.value.result == 0 ? reading.value.text
                                                  : "(getValue " + std::to_string(reading.value.result) + ")";
    if (!reading.meaning.empty())
        value += " (" + std::string(reading.meaning) + ')';
    return std::to_string(reading.id) + ' ' + name + ' ' + value;
}

// A failed read has no text: its result code stands in its place.
void add_text(nlohmann::ordered_json &object, const char *key, const Module::Text &text)
{
    if (text.result == 0) {
        object[key] = text.text;
    } else {
        // If getName returned 5, the object gets "name": null and "name_result": 5, so a script
        // can tell a failure from an empty text.
        object[key] = nullptr;
        object[std::string(key) + "_result"] = text.result;
    }
}

nlohmann::ordered_json json_reading(const ValueReading &reading)
{
    nlohmann::ordered_json object;
    object["id"] = reading.id;
    add_text(object, "name", reading.name);
    add_text(object, "text", reading.value);
    if (!reading.meaning.empty())
        object["meaning"] = reading.meaning;
    return object;
}

}  // namespace

RequestOutput::RequestOutput(Format format, std::string_view request)
    : format_(format), request_(request), json_(std::make_unique<Json>())
{
    if (!request_.empty())
        json_->object["request"] = request_;
}

// Defined where Json is complete, because unique_ptr needs the whole type to delete it.
RequestOutput::~RequestOutput() = default;

void RequestOutput::reading(const ValueReading &reading)
{
    if (format_ == Format::text) {
        print("%s\n", text_line(reading).c_str());
        return;
    }
    // push_back turns the missing key into an array, so a walk without a single reading has no
    // "values" at all.
    if (request_ == "walk")
        json_->object["values"].push_back(json_reading(reading));
    else
        json_->object.update(json_reading(reading));
}

void RequestOutput::set_result(std::string_view asked, int result)
{
    if (format_ == Format::text) {
        print("setValue: %d\n", result);
        return;
    }
    json_->object["asked"] = asked;
    json_->object["setValue"] = result;
}

void RequestOutput::field(const Module::Field &field)
{
    if (format_ == Format::text) {
        print("%2d %-11s %s\n", field.index, field.name, field.content.c_str());
        return;
    }
    // The library reads a braced list of pairs that each start with a string as an object, not as
    // an array of arrays.
    json_->object["fields"].push_back(
        {{"index", field.index}, {"field", field.name}, {"content", field.content}});
}

void RequestOutput::inspection(const Inspection &inspection)
{
    if (format_ == Format::text) {
        // Names read from the file may hold any byte but NUL.
        for (const ReportLine &line : report_lines(inspection))
            print("%-11s %s\n", (std::string(line.key) + ':').c_str(), escaped(line.value).c_str());
        return;
    }
    nlohmann::ordered_json &object = json_->object;
    object["file"] = inspection.file;
    object["class"] = inspection.elf_class;
    object["byte_order"] = inspection.byte_order;
    object["machine"] = inspection.machine;
    object["type"] = inspection.type;
    if (!inspection.fp_abi.empty())
        object["fp_abi"] = inspection.fp_abi;
    if (!inspection.isa.empty())
        object["isa"] = inspection.isa;
    object["soname"] = inspection.soname;
    object["needed"] = inspection.needed;
    object["build_id"] = inspection.build_id;
    object["package"] = nlohmann::ordered_json::object();
    for (const PackageField &field : inspection.package)
        object["package"][field.key] = field.value;
    object["exports"] = inspection.exports;
    object["imports"] = inspection.imports;
    object["sections"] = inspection.sections;
    object["entries"] = inspection.entries;
    object["warnings"] = inspection.warnings;
    object["loadable"] = inspection.refusals.empty();
    object["refusals"] = inspection.refusals;
    object["verdict"] = verdict(inspection);
}

void RequestOutput::note(const char *key, std::string_view text)
{
    json_->object[key] = text;
}

void output_failed(int error)
{
    if (first_write_error == 0)
        first_write_error = error;
}

bool flush_output()
{
    // print may have done no more than fill the buffer, so a full disk or a closed pipe can first
    // appear here.
    if (std::fflush(stdout) != 0)
        output_failed(errno);
    // ferror also catches a stream error for which no errno was kept.
    if (first_write_error == 0 && std::ferror(stdout) == 0)
        return true;
    if (first_write_error != 0)
        report("cannot write standard output: %s", std::strerror(first_write_error));
    else
        report("cannot write standard output");
    return false;
}

void RequestOutput::note(const char *key, int number)
{
    json_->object[key] = number;
}

void RequestOutput::failure(Format format, std::string_view request, const std::string &error)
{
    report("%s", error.c_str());
    // In text format this object prints nothing: note fills JSON that finish then leaves
    // unprinted.
    RequestOutput out(format, request);
    out.note("error", error);
    out.finish(false);
}

void RequestOutput::finish(bool ok)
{
    if (format_ == Format::text)
        return;
    // Added last, so "ok" closes the object. The indent of -1 keeps the whole object on one line.
    json_->object["ok"] = ok;
    // A module's text need not be UTF-8; what is not comes out as U+FFFD.
    print("%s\n", json_->object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace desk
